#pragma once

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The sidebar's entries under its search: the first entry and the favourites, history and
// suggestions entries always, the categories whose label holds the search text in any letter
// case. The source is the home's views model (its label and special roles); a tap hands back
// the entry's row in that model.
class ClassicSidebarFilter : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // The categories: the entries after the first that are not special, whatever the search.
    Q_PROPERTY(int categoryCount READ categoryCount NOTIFY categoryCountChanged)

public:
    explicit ClassicSidebarFilter(QObject* parent = nullptr);

    const QString& search() const { return search_; }
    void setSearch(const QString& search);
    int categoryCount() const;
    // The source row of a visible row, or -1.
    Q_INVOKABLE int sourceRow(int row) const;

signals:
    void searchChanged();
    void categoryCountChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    struct Roles {
        int label = -1;
        int special = -1;
    };
    // The source's roles, found by name once per source.
    const Roles& roles() const;

    QString search_;
    QString needle_; // trimmed and lower-cased
    mutable QPointer<const QAbstractItemModel> rolesSource_;
    mutable Roles roles_;
};
