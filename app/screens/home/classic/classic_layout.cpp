/*
 * Works out how the classic view shares its space from a width and a few mode flags, without
 * keeping any state. The free functions compare a size with the limits in the header, and
 * ClassicLayout hands the same answers to QML, with the arrangement turned into a map.
 */
#include "app/screens/home/classic/classic_layout.h"

#include <QVariantMap>

ClassicArrangement classicArrangement(qreal width, bool lite, bool tv, bool hasIndex)
{
    using Body = ClassicArrangement::Body;
    ClassicArrangement arrangement;
    arrangement.wide = width >= classicWideWidth;
    arrangement.drawer = !arrangement.wide && hasIndex;
    // The width stays 0 when narrow, where no sidebar stands in the body: at 899 it is 0, at 900
    // it is 296, or 232 with tv.
    if (arrangement.wide) arrangement.sidebarWidth = tv ? 232 : 296;
    // Lite is tested first, so tv does not change the body there: 1000 wide with both flags gives
    // sidebarList, though the sidebar is still 232.
    if (lite)
        arrangement.body = arrangement.wide ? Body::sidebarList : Body::listOnly;
    else if (!arrangement.wide)
        arrangement.body = Body::previewAndList;
    else
        arrangement.body = tv ? Body::sidebarListPreview : Body::sidebarPreviewAndList;
    return arrangement;
}

bool classicTopBarOneRow(qreal width, bool tv)
{
    return tv || width >= classicOneRowWidth;
}

bool classicPickerCompact(qreal width)
{
    return width < classicPickerNameWidth;
}

bool classicBrandNameShown(qreal leftArea)
{
    return leftArea >= classicBrandNameArea;
}

bool classicListTall(qreal height)
{
    return height >= classicTallListHeight;
}

namespace {

QString classicBodyName(ClassicArrangement::Body body)
{
    switch (body) {
    case ClassicArrangement::Body::listOnly:
        return QStringLiteral("list");
    case ClassicArrangement::Body::sidebarList:
        return QStringLiteral("sidebar-list");
    case ClassicArrangement::Body::sidebarListPreview:
        return QStringLiteral("sidebar-list-preview");
    case ClassicArrangement::Body::sidebarPreviewAndList:
        return QStringLiteral("sidebar-preview-list");
    case ClassicArrangement::Body::previewAndList:
        // Leaves to the shared return, which also covers a value outside the enumerators.
        break;
    }
    return QStringLiteral("preview-list");
}

} // namespace

QVariantMap ClassicLayout::arrangement(qreal width, bool lite, bool tv, bool hasIndex) const
{
    const ClassicArrangement a = classicArrangement(width, lite, tv, hasIndex);
    return {{QStringLiteral("wide"), a.wide},
            {QStringLiteral("drawer"), a.drawer},
            {QStringLiteral("body"), classicBodyName(a.body)},
            {QStringLiteral("sidebarWidth"), a.sidebarWidth}};
}
