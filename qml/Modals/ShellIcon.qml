import QtQuick 2.15

// A single-colour icon: the picture's shape painted in one colour.
Item {
    id: root
    property url imgSrc
    property color color: "black"
    property real size: Math.max(width, height)

    visible: imgSrc.toString() !== ""

    Image {
        id: image
        // Not shared through the global image cache, which outlives every window and engine.
        cache: false
        anchors.fill: parent
        source: root.imgSrc
        sourceSize.width: Math.max(1, Math.ceil(root.size))
        sourceSize.height: Math.max(1, Math.ceil(root.size))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }
    // The colour where the picture is drawn, as much as the picture covers each pixel: one
    // shader for every icon, reading the picture itself. Masks of the graphical effects
    // module draw a picture of their own for each icon first, and a software OpenGL builds
    // their shaders again for each of those pictures.
    ShaderEffect {
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        width: image.paintedWidth
        height: image.paintedHeight
        visible: image.status === Image.Ready
        property variant source: image
        property color tint: root.color
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp vec4 tint;
            uniform lowp float qt_Opacity;
            void main() {
                gl_FragColor = vec4(tint.rgb * tint.a, tint.a) * texture2D(source, qt_TexCoord0).a * qt_Opacity;
            }"
    }
}
