import QtQuick 2.15

// The blurred picture of a page under a modal dialog or a busy message: a Gaussian blur of
// deviation 4 over 32 samples (radius 16) in the window's pixels. It is worked out on a picture
// of half the page's size with half those figures, the same blur once drawn at full size, for a
// quarter of the work. Its figures never change, so its shader is built once a run, and the
// blurred picture is kept while the page under it stays the same: a frame over it costs one
// picture, not the passes of a blur. Fades go through its opacity, over the sharp page.
//
// The two passes (across, then down) are one shader drawn the same way into pictures of the
// same kind: a software OpenGL (Xvfb, many virtual machines) builds a shader again for each
// way it is drawn, and those builds are most of the first frame's time there.
Item {
    id: root

    // The page; it may be hidden, its picture is taken all the same.
    property Item source: null
    // False: the picture is taken when the blur comes into sight, and again only on refresh().
    // A page hidden under its blur lays some of its parts out again without the pieces that
    // follow their visibility (an instrument's keyboards beside its list): a picture taken then
    // would not be the page the user saw.
    property bool live: true

    function refresh() {
        picture.scheduleUpdate()
    }

    onVisibleChanged: if (visible && !live) refresh()

    ShaderEffectSource {
        id: picture
        width: across.width
        height: across.height
        visible: false
        sourceItem: root.source
        textureSize: Qt.size(across.width, across.height)
        live: root.live
        smooth: true
    }

    // Deviation 2 over 17 taps (radius 8), read in pairs between texels: bilinear filtering
    // weighs each pair as the kernel does, so 9 reads give the 17 taps.
    readonly property string shader: {
        const radius = 8
        const deviation = 2
        const weight = function (x) { return Math.exp(-(x * x) / (2 * deviation * deviation)) }
        let sum = weight(0)
        for (let i = 1; i <= radius; ++i)
            sum += 2 * weight(i)
        let body = "    lowp vec4 c = texture2D(source, qt_TexCoord0) * " + (weight(0) / sum).toFixed(8) + ";\n"
        for (let i = 1; i < radius; i += 2) {
            const w = weight(i) + weight(i + 1)
            const offset = (i * weight(i) + (i + 1) * weight(i + 1)) / w
            body += "    c += (texture2D(source, qt_TexCoord0 + delta * " + offset.toFixed(8)
                    + ") + texture2D(source, qt_TexCoord0 - delta * " + offset.toFixed(8) + ")) * "
                    + (w / sum).toFixed(8) + ";\n"
        }
        return "varying highp vec2 qt_TexCoord0;\n"
                + "uniform sampler2D source;\n"
                + "uniform highp vec2 delta;\n"
                + "uniform lowp float qt_Opacity;\n"
                + "void main() {\n" + body + "    gl_FragColor = c * qt_Opacity;\n}\n"
    }

    ShaderEffect {
        id: across
        width: Math.max(1, Math.ceil(root.width / 2))
        height: Math.max(1, Math.ceil(root.height / 2))
        visible: false
        blending: false
        property variant source: picture
        property point delta: Qt.point(1 / width, 0)
        fragmentShader: root.shader
        layer.enabled: true
        layer.smooth: true
    }
    ShaderEffect {
        id: down
        width: across.width
        height: across.height
        transform: Scale {
            xScale: root.width / down.width
            yScale: root.height / down.height
        }
        blending: false
        property variant source: across
        property point delta: Qt.point(0, 1 / height)
        fragmentShader: root.shader
        // The blurred picture, kept: drawn again only when the page's picture changes.
        layer.enabled: true
        layer.smooth: true
    }
}
