#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Queries of provider links are form fields: names and values percent-encoded as UTF-8, a
// blank written as "+".
struct FormField {
    QString name;
    QString value;
    bool operator==(const FormField&) const = default;
};
using FormFields = QList<FormField>;

// Letters, digits, "-", ".", "_" and "~" stay; a blank becomes "+"; everything else is
// percent-encoded as UTF-8.
QString formEncode(const QString& text);
QString buildFormQuery(const FormFields& fields);

// The fields of an encoded query: each name at the place of its first appearance with the value
// of its last one; pieces without a name are skipped, a name without "=" has the empty value.
FormFields parseFormQuery(const QString& encodedQuery);
std::optional<QString> formValue(const FormFields& fields, const QString& name);

// The URI with its path or query replaced; scheme, user info, host, port and fragment stay.
QUrl withPathAndQuery(QUrl uri, const QString& encodedPath, const FormFields& query);
QUrl withQuery(QUrl uri, const FormFields& query);
