#pragma once

#include "domain/repositories/catalog_repository.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace orlix {

// The text of a content page: its first language version's, whatever the
// interface language. A page without any version has no text to give and
// fails as invalidResponse rather than show a blank page.
class FetchContentUseCase {
public:
    explicit FetchContentUseCase(std::shared_ptr<CatalogRepository> repository);

    QCoro::Task<RemoteResult<QString>> execute(QString slug);

private:
    std::shared_ptr<CatalogRepository> repository_;
};

} // namespace orlix
