/*
 * Gives the scene graph what it needs to draw the boxes: a vertex layout, a shader pair and a
 * small uniform block. Shape and colour come in with each vertex, so the uniforms hold only the
 * matrix and the opacity. The renderer asks for the shader once it meets a new material type, then
 * refreshes the uniforms as its state changes.
 */
#include "app/widgets/epg/epg_box_material.h"

#include <QSGMaterialShader>

#include <cstring>

namespace {

class EpgBoxShader : public QSGMaterialShader {
public:
    EpgBoxShader()
    {
        setShaderFileName(VertexStage, QStringLiteral(":/vexilo/shaders/epg_boxes.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/vexilo/shaders/epg_boxes.frag.qsb"));
    }

    bool updateUniformData(RenderState& state, QSGMaterial*, QSGMaterial*) override
    {
        QByteArray* buffer = state.uniformData();
        bool changed = false;
        if (state.isMatrixDirty()) {
            const QMatrix4x4 matrix = state.combinedMatrix();
            // The matrix is 16 floats, 64 bytes, which is why the opacity below starts at byte 64;
            // both offsets must match the shaders' uniform block.
            std::memcpy(buffer->data(), matrix.constData(), 64);
            changed = true;
        }
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(buffer->data() + 64, &opacity, sizeof(opacity));
            changed = true;
        }
        // True tells the renderer that the buffer's contents changed; parts that are not dirty
        // keep their earlier bytes.
        return changed;
    }
};

} // namespace

EpgBoxMaterial::EpgBoxMaterial()
{
    setFlag(Blending, true);
}

const QSGGeometry::AttributeSet& EpgBoxMaterial::attributes()
{
    // Order and sizes must follow Vertex: the attributes start at bytes 0, 8, 16, 32 and 36 and
    // end at 40. Static, because geometry refers to the set rather than copying it.
    static const QSGGeometry::Attribute attributes[] = {
        QSGGeometry::Attribute::createWithAttributeType(0, 2, QSGGeometry::FloatType,
                                                        QSGGeometry::PositionAttribute),
        QSGGeometry::Attribute::createWithAttributeType(1, 2, QSGGeometry::FloatType,
                                                        QSGGeometry::TexCoordAttribute),
        QSGGeometry::Attribute::createWithAttributeType(2, 4, QSGGeometry::FloatType,
                                                        QSGGeometry::UnknownAttribute),
        QSGGeometry::Attribute::createWithAttributeType(3, 4, QSGGeometry::UnsignedByteType,
                                                        QSGGeometry::ColorAttribute),
        QSGGeometry::Attribute::createWithAttributeType(4, 4, QSGGeometry::UnsignedByteType,
                                                        QSGGeometry::ColorAttribute),
    };
    static const QSGGeometry::AttributeSet set{5, sizeof(Vertex), attributes};
    return set;
}

QSGMaterialType* EpgBoxMaterial::type() const
{
    // The address is the identity: materials returning the same pointer share one shader.
    static QSGMaterialType type;
    return &type;
}

QSGMaterialShader* EpgBoxMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new EpgBoxShader;
}

int EpgBoxMaterial::compare(const QSGMaterial*) const
{
    return 0;
}
