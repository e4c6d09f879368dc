#include "app/services/referrals/coupon_code.h"

namespace orlix {

QString newCouponCode(QRandomGenerator &source)
{
    constexpr quint32 alphabetSize = sizeof(kCouponCodeAlphabet) - 1;
    static_assert(alphabetSize == 62);
    QString code;
    code.reserve(kCouponCodeLength);
    // bounded() rejects the draws that would favour the first characters.
    for (int i = 0; i < kCouponCodeLength; ++i)
        code += QLatin1Char(kCouponCodeAlphabet[source.bounded(alphabetSize)]);
    return code;
}

} // namespace orlix
