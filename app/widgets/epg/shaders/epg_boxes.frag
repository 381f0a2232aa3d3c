#version 440

layout(location = 0) in vec2 local;
layout(location = 1) in vec4 shape;
layout(location = 2) in vec4 fill;
layout(location = 3) in vec4 frame;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
};

void main()
{
    // Distance to the rounded outline, negative inside; a pixel's coverage is how far its centre
    // lies within half a pixel of it. The frame is the band of the frame's width inside it.
    vec2 q = abs(local) - shape.xy + shape.z;
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - shape.z;
    float coverage = clamp(0.5 - outside, 0.0, 1.0);
    float inFill = clamp(0.5 - (outside + shape.w), 0.0, 1.0);
    fragColor = mix(frame, fill, inFill) * coverage;
}
