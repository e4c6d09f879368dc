#pragma once

namespace orlix {

// How a call's successful reply becomes the caller's value. The order is
// fixed: callers and stored settings may refer to a value by its position.
enum class SuccessResponseMapperType {
    dataJsonObject,            // DataJsonObjectResponseMapper -> DataResponse
    dataJsonObjectWithoutData, // DataJsonObjectWithoutDataResponseMapper -> DataWithoutDataResponse
    dataJsonArray,             // DataJsonArrayResponseMapper -> DataListResponse
    jsonObject,                // JsonObjectResponseMapper -> the decoded record, or the body itself
    jsonArray,                 // JsonArrayResponseMapper -> the decoded records, or the body's elements
    itemArray,                 // ItemJsonArrayResponseMapper -> ItemArrayResponse
};

} // namespace orlix
