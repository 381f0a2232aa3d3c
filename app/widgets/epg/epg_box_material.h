#pragma once

#include <QSGGeometry>
#include <QSGMaterial>

// Rounded, framed, smoothed boxes drawn as one quad each (4 vertices) instead of a Rectangle's
// 80: the fragment stage works out the corners and the frame. Every box of every row shares
// this material, so the renderer draws all the boxes on screen in one batch, and the pooled
// vertex buffers the renderer keeps at their largest size stay small.
class EpgBoxMaterial : public QSGMaterial {
public:
    // One corner of a box's quad.
    struct Vertex {
        float x, y;                            // item coordinates
        float localX, localY;                  // from the box's centre
        float halfWidth, halfHeight, radius, frameWidth;
        unsigned char fill[4];                 // premultiplied RGBA
        unsigned char frame[4];                // premultiplied RGBA
    };

    static_assert(sizeof(Vertex) == 40, "the attribute set below describes this layout");

    EpgBoxMaterial();

    static const QSGGeometry::AttributeSet& attributes();

    QSGMaterialType* type() const override;
    QSGMaterialShader* createShader(QSGRendererInterface::RenderMode renderMode) const override;
    // The colours and shapes travel in the vertices: any two boxes can share a batch.
    int compare(const QSGMaterial* other) const override;
};
