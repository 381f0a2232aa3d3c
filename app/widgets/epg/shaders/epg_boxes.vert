#version 440

// A programme box of the guide grid: a quad a pixel wider than the box on every side, so that
// the fragment stage can smooth the box's edges and corners.
layout(location = 0) in vec4 vertexCoord;
// The point relative to the box's centre, in item pixels.
layout(location = 1) in vec2 vertexLocal;
// Half width, half height, corner radius, frame width.
layout(location = 2) in vec4 vertexShape;
// Premultiplied colours.
layout(location = 3) in vec4 vertexFill;
layout(location = 4) in vec4 vertexFrame;

layout(location = 0) out vec2 local;
layout(location = 1) out vec4 shape;
layout(location = 2) out vec4 fill;
layout(location = 3) out vec4 frame;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
};

out gl_PerVertex { vec4 gl_Position; };

void main()
{
    local = vertexLocal;
    shape = vertexShape;
    fill = vertexFill * qt_Opacity;
    frame = vertexFrame * qt_Opacity;
    gl_Position = qt_Matrix * vertexCoord;
}
