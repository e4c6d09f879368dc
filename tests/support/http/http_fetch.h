#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

#include <utility>

class QNetworkAccessManager;

namespace orlix::test {

// What a bare network access manager made of one request, for tests that look
// at the wire without the project's client in between.
struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    int status = 0; // 0 when no reply came
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const;
};

QCoro::Task<Fetched> fetch(QNetworkAccessManager &network, QNetworkRequest request, QByteArray method = "GET",
                           QByteArray body = {});

} // namespace orlix::test
