#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rows of a movie or series list whose name (the role `roleName`) holds the search text,
// trimmed, in any letter case; every row while the search is empty. A tap hands back the row of
// the whole list.
class LibrarySearchFilter : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY searchChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit LibrarySearchFilter(QObject* parent = nullptr);

    const QString& search() const { return search_; }
    void setSearch(const QString& search);
    const QString& roleName() const { return roleName_; }
    void setRoleName(const QString& name);
    int count() const { return rowCount(); }
    // The source row of a shown row, or -1.
    Q_INVOKABLE int sourceRow(int row) const;

signals:
    void searchChanged();
    void countChanged();

private:
    void apply();

    QString search_;
    QString roleName_ = QStringLiteral("name");
};
