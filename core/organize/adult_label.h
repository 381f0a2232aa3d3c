#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Whether a label (a group or category name) names adult content. This is the one adult-word
// test of the program: the classifier, the channel index and the parental lock all use it, so
// they always agree on what is adult.
bool isAdultLabel(QStringView label);
bool isAdultLabel(const std::optional<QString>& label); // absent: no
inline bool isAdultLabel(const QString& label)
{
    return isAdultLabel(QStringView(label));
}
