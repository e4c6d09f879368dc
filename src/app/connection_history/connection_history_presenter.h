#pragma once

#include "app/common_ui/variant_rows_model.h"
#include "app/connection_history/connection_history_store.h"

#include <QAbstractListModel>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orlix {

class AppLocalizations;
class Clock;

// What the two history pages draw of their store, in the interface language:
// the day groups with their cards' texts, the header's day, the pending
// period and the picker's months. Days travel to and from QML as ISO texts
// ("2025-03-05"), never as JavaScript dates, whose zone would move them.
class ConnectionHistoryPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orlix::ConnectionHistoryStore *store READ store WRITE setStore NOTIFY storeChanged FINAL)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged FINAL)
    Q_PROPERTY(QAbstractListModel *groups READ groups CONSTANT FINAL)
    Q_PROPERTY(Content contentState READ contentState NOTIFY contentStateChanged FINAL)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY visibleDayChanged FINAL)
    Q_PROPERTY(QString visibleDayKey READ visibleDayKey NOTIFY visibleDayChanged FINAL)
    Q_PROPERTY(QString startKey READ startKey NOTIFY periodChanged FINAL)
    Q_PROPERTY(QString endKey READ endKey NOTIFY periodChanged FINAL)
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY periodChanged FINAL)
    Q_PROPERTY(bool canApply READ canApply NOTIFY periodChanged FINAL)
    Q_PROPERTY(QStringList months READ months NOTIFY languageChanged FINAL)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY languageChanged FINAL)

public:
    // What the page's body shows, in this order of precedence: the
    // placeholders of a first load, its failure, the day groups, or the
    // empty note.
    enum class Content { Placeholders, Error, List, Empty };
    Q_ENUM(Content)

    explicit ConnectionHistoryPresenter(QObject *parent = nullptr);
    ~ConnectionHistoryPresenter() override;

    ConnectionHistoryStore *store() const;
    void setStore(ConnectionHistoryStore *store);
    QString language() const { return language_; }
    void setLanguage(const QString &language);
    // "Now" for the titles and the months; the system clock by default.
    void setClock(const Clock *clock);

    QAbstractListModel *groups() { return &groups_; }
    Content contentState() const;
    QString headerTitle() const;
    QString visibleDayKey() const;
    QString startKey() const;
    QString endKey() const;
    QString periodLabel() const;
    bool canApply() const;
    // The first days of the picker's months, newest first.
    QStringList months() const;
    QStringList weekdays() const;

    Q_INVOKABLE QString monthTitle(const QString &monthKey) const;
    // Every cell of the month's grid with its look for the pending period:
    // {key, day, name (the long date), outsideMonth, disabled, endpoint,
    // inRange, band, roundLeft, roundRight, tappable}. The period keys are
    // passed so that a binding follows them.
    Q_INVOKABLE QVariantList monthCells(const QString &monthKey, const QString &startKey, const QString &endKey) const;
    Q_INVOKABLE void selectDay(const QString &dayKey);

    static QString dayKey(QDate day);
    static QDate dayOf(const QString &key);

Q_SIGNALS:
    void storeChanged();
    void languageChanged();
    void visibleDayChanged();
    void contentStateChanged();
    void periodChanged();

private:
    void rebuildGroups();
    const AppLocalizations &texts() const;
    QDate today() const;

    QPointer<ConnectionHistoryStore> store_;
    QString language_;
    const Clock *clock_;
    VariantRowsModel groups_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace orlix
