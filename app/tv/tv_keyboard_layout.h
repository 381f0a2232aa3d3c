#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/tv/tv_directional_move.h"

// What one key of the on-screen keyboard does.
enum class TvKeyAction { insert, shift, page, space, backspace, left, right, done };

struct TvKey {
    QString label;
    TvKeyAction action = TvKeyAction::insert;
    // The text typed (insert), or the page switched to (page).
    QString value;
    // Width in key units.
    int span = 1;
};

// The keys of the on-screen keyboard and its key cursor: the pages a field's input hints call
// for, shift, and where the arrows move the cursor. The panel draws `rows`; the remote's keys
// and the pointer press them through the keyboard.
class TvKeyboardLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the on-screen keyboard")
    // Rows of keys as plain values: {label, span, kind, page} per key.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY layoutChanged)
    Q_PROPERTY(QString page READ page NOTIFY layoutChanged)
    Q_PROPERTY(int cursorRow READ cursorRow NOTIFY cursorChanged)
    Q_PROPERTY(int cursorColumn READ cursorColumn NOTIFY cursorChanged)
    Q_PROPERTY(bool shifted READ shifted NOTIFY layoutChanged)

public:
    enum class FieldKind { text, url, digits };

    explicit TvKeyboardLayout(QObject* parent = nullptr);

    // Starts over for a field: its kind picks the first page, the interface language (a locale
    // name such as "ru" or "ar_EG") adds its own alphabet's page.
    void configure(FieldKind kind, const QString& language);
    static FieldKind kindForHints(int inputMethodHints);

    QVariantList rows() const;
    QString page() const { return page_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool shifted() const { return shifted_; }
    // The pages the current field may switch between.
    QStringList pages() const { return pageOrder_; }
    const QList<QList<TvKey>>& keys() const { return keys_; }

    // Moves the key cursor one key in `direction`; false at the keyboard's edge.
    bool move(TvDirection direction);
    void setCursor(int row, int column);
    const TvKey* currentKey() const;
    // Shows another page (the cursor goes to its first key).
    void showPage(const QString& page);
    // Presses the key under the cursor: shift and page keys change the layout here and give
    // none; the rest are given back to be typed. After a letter a one-shot shift ends.
    std::optional<TvKey> press();

signals:
    void layoutChanged();
    void cursorChanged();

private:
    void rebuild();

    FieldKind kind_ = FieldKind::text;
    QString language_;
    QString page_;
    QStringList pageOrder_;
    bool shifted_ = false;
    QList<QList<TvKey>> keys_;
    int row_ = 0;
    int column_ = 0;
};
