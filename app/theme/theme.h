#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "app/theme/app_theme.h"

// The theme as QML sees it: `Theme.app` is the application theme of the current mode (desktop or
// television), `Theme.reader` the dialog kit's, plus the palette for elements that need a role
// colour directly.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool television READ television NOTIFY themeChanged)
    Q_PROPERTY(bool solidWindows READ television NOTIFY themeChanged)
    Q_PROPERTY(AppTheme app READ app NOTIFY themeChanged)
    Q_PROPERTY(AppTheme reader READ reader NOTIFY themeChanged)

    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor raised READ raised CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor glassBorder READ glassBorder CONSTANT)
    Q_PROPERTY(QColor windowColor READ windowColor CONSTANT)
    Q_PROPERTY(QColor glassColor READ glassColor CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)

public:
    explicit Theme(QObject* parent = nullptr);

    bool television() const { return m_app.television; }
    AppTheme app() const { return m_app; }
    AppTheme reader() const { return m_reader; }

    static QColor primary();
    static QColor onPrimary();
    static QColor secondary();
    static QColor error();
    static QColor warning();
    static QColor success();
    static QColor surface();
    static QColor raised();
    static QColor text();
    static QColor secondaryText();
    static QColor outline();
    static QColor background();
    static QColor glassBorder();
    static QColor windowColor();
    static QColor glassColor();
    static QColor scrim();

    // The colour of a tone named as ReaderTone's values are; unknown names get the brand colour.
    Q_INVOKABLE QColor toneColor(const QString& tone) const;
    Q_INVOKABLE QColor withOpacity(const QColor& color, qreal opacity) const;

signals:
    void themeChanged();

private:
    void rebuild();

    AppTheme m_app;
    AppTheme m_reader;
};
