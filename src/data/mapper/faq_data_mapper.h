/*
 * Declares the conversion from an FAQ record to its entity.
 */
#pragma once

#include "data/model/faq_data.h"
#include "domain/entity/faq_model.h"

namespace orlix {

struct FaqDataMapper {
    static FaqModel toModel(const FaqData &data);
};

} // namespace orlix
