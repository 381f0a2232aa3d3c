/*
 * Turns the build's tag macro, empty by default, into a QString.
 */
#include "app/ads/ad_tag_template.h"

#ifndef VEXILO_AD_TAG_TEMPLATE
#define VEXILO_AD_TAG_TEMPLATE ""
#endif

QString adTagTemplate()
{
    return QStringLiteral(VEXILO_AD_TAG_TEMPLATE);
}
