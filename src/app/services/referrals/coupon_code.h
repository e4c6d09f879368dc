#pragma once

#include <QRandomGenerator>
#include <QString>

namespace orlix {

inline constexpr int kCouponCodeLength = 7;
inline constexpr char kCouponCodeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A new coupon's code: each character drawn on its own, without bias, from
// the operating system's secure random source (a guessable code would let
// others redeem the account's coupons). Tests may hand in a seeded source.
QString newCouponCode(QRandomGenerator &source = *QRandomGenerator::system());

} // namespace orlix
