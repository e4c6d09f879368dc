#pragma once

#include "app/common_ui/variant_rows_model.h"
#include "app/support/support_store.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orlix {

class AppLocalizations;

// What the support pages draw of their store, in the interface language: the
// ticket rows with their bells, the open chat's messages, the form's choices
// and the option page's list.
class SupportPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orlix::SupportStore *store READ store WRITE setStore NOTIFY storeChanged FINAL)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged FINAL)
    // The option page's enumeration: "PriorityFeedback" or "SupportDepartmentType".
    Q_PROPERTY(QString typeOption READ typeOption WRITE setTypeOption NOTIFY optionsChanged FINAL)
    // Rows {key, name, bellColor}, in the store's order.
    Q_PROPERTY(QAbstractListModel *tickets READ tickets CONSTANT FINAL)
    // Rows {key, text, isSupport, time}, newest first.
    Q_PROPERTY(QAbstractListModel *messages READ messages CONSTANT FINAL)
    // The account's first load, which brings the tickets.
    Q_PROPERTY(bool accountLoading READ accountLoading WRITE setAccountLoading NOTIFY ticketsLoadingChanged FINAL)
    Q_PROPERTY(bool ticketsLoading READ ticketsLoading NOTIFY ticketsLoadingChanged FINAL)
    Q_PROPERTY(QString chatTitle READ chatTitle NOTIFY chatChanged FINAL)
    Q_PROPERTY(bool isTicketClosed READ isTicketClosed NOTIFY chatChanged FINAL)
    // The form's two boxes: the chosen value's name, or the first value's as
    // a placeholder while none is chosen.
    Q_PROPERTY(QString priorityText READ priorityText NOTIFY formChanged FINAL)
    Q_PROPERTY(bool priorityChosen READ priorityChosen NOTIFY formChanged FINAL)
    Q_PROPERTY(QString departmentText READ departmentText NOTIFY formChanged FINAL)
    Q_PROPERTY(bool departmentChosen READ departmentChosen NOTIFY formChanged FINAL)
    Q_PROPERTY(QString optionTitle READ optionTitle NOTIFY optionsChanged FINAL)
    // {id, title} per option.
    Q_PROPERTY(QVariantList options READ options NOTIFY optionsChanged FINAL)
    Q_PROPERTY(int selectedOptionId READ selectedOptionId NOTIFY optionsChanged FINAL)

public:
    explicit SupportPresenter(QObject *parent = nullptr);
    ~SupportPresenter() override;

    SupportStore *store() const;
    void setStore(SupportStore *store);
    QString language() const { return language_; }
    void setLanguage(const QString &language);
    QString typeOption() const { return typeOption_; }
    void setTypeOption(const QString &typeOption);

    QAbstractListModel *tickets() { return &tickets_; }
    QAbstractListModel *messages() { return &messages_; }
    bool accountLoading() const { return accountLoading_; }
    void setAccountLoading(bool loading);
    // Placeholders while the account or the tickets load.
    bool ticketsLoading() const;
    QString chatTitle() const;
    bool isTicketClosed() const;
    QString priorityText() const;
    bool priorityChosen() const;
    QString departmentText() const;
    bool departmentChosen() const;
    QString optionTitle() const;
    QVariantList options() const;
    int selectedOptionId() const;

    // An option row's tap: the store takes the value; the page stays.
    Q_INVOKABLE void chooseOption(int id);

Q_SIGNALS:
    void storeChanged();
    void languageChanged();
    void chatChanged();
    void ticketsLoadingChanged();
    void formChanged();
    void optionsChanged();

private:
    void rebuildTickets();
    void rebuildMessages();
    const AppLocalizations &texts() const;

    QPointer<SupportStore> store_;
    QString language_;
    QString typeOption_;
    bool accountLoading_ = false;
    VariantRowsModel tickets_;
    VariantRowsModel messages_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace orlix
