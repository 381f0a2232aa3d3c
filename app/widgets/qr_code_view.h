#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QVector>
#include <QtQml/qqmlregistration.h>

class QPainter;

// A QR code's modules: `size` rows of `size` modules, dark or light. Empty when the text does
// not fit any version.
struct QrModules {
    int size = 0;
    QVector<bool> dark; // row by row

    bool isEmpty() const { return size == 0; }
    bool at(int row, int column) const { return dark.at(row * size + column); }
};

// The UTF-8 text at error correction level M, the encoder choosing the smallest version, the
// modes and the mask. A text no version holds gives no modules and a console line.
QrModules encodeQrCode(const QString& text);

// A white rounded square `side` wide with the modules in black inside a quiet zone of four
// modules; dark modules without anti-aliasing, light ones left unpainted.
void paintQrCode(QPainter& painter, const QrModules& modules, qreal side);

// The same on a transparent image, `side` logical pixels at `ratio` device pixels each.
QImage renderQrCode(const QString& text, qreal side, qreal ratio = 1);

// `data` as a QR code a phone can read across a room; exactly `size` by `size`.
class QrCodeView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY dataChanged)

public:
    explicit QrCodeView(QQuickItem* parent = nullptr);

    QString data() const { return data_; }
    void setData(const QString& data);
    qreal size() const { return size_; }
    void setSize(qreal size);
    int moduleCount() const { return modules_.size; }

    void paint(QPainter* painter) override;

signals:
    void dataChanged();
    void sizeChanged();

private:
    QString data_;
    qreal size_ = 0;
    QrModules modules_;
};
