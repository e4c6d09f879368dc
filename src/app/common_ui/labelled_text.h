#pragma once

#include <QString>
#include <QStringView>

// A given text joined with a value ("Status:" + state, "Your IP:" + address,
// "You are signed in as" + e-mail). Only some languages' texts end with the
// space or line break the join needs, and a Turkish text that is not a
// "label:" is a sentence whose value comes first ("… olarak oturum açtınız").
// Every view that puts a value after a given text goes through here.
namespace orlix::kit {

// What goes before and after the value: whole = before + value + after.
struct LabelledParts {
    QString before;
    QString after;
};

LabelledParts labelledParts(QStringView label, QStringView language);
QString labelled(QStringView label, QStringView value, QStringView language);

} // namespace orlix::kit
