#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

#include <optional>

// A small element tree of one VAST document, read with expat. VAST comes from ad servers, so
// the reading is bounded (document size, element count, depth) and refuses document type
// declarations: no entity of any kind is declared, expanded or loaded.
class VastXmlDocument {
public:
    static constexpr qsizetype maxBytes = 2 * 1024 * 1024;
    static constexpr int maxElements = 50000;
    static constexpr int maxDepth = 128;

    struct Element {
        QString name;
        QList<QPair<QString, QString>> attributes;
        QString text; // the element's own character data, not its children's
        int end = 0;  // one past its last descendant
    };

    // None when the text is not well-formed XML, has a document type declaration or is over a
    // bound.
    static std::optional<VastXmlDocument> parse(const QString& text);

    // Elements are numbered in document order; 0 is the root. Descendants of `index` are the
    // numbers from index + 1 up to its end.
    const Element& at(int index) const { return elements_[index]; }
    // The first element named `name` inside `within` (itself excluded), or -1.
    int findFirst(int within, QStringView name) const;
    QList<int> findAll(int within, QStringView name) const;
    // The first direct child named `name`, or -1.
    int firstChild(int parent, QStringView name) const;
    std::optional<QString> attribute(int index, QStringView name) const;

private:
    friend struct VastXmlBuilder;
    QList<Element> elements_;
};
