import QtQuick 2.15
import QtGraphicalEffects 1.15

// The blurred picture of a page under a modal dialog or a busy message: a Gaussian blur of
// deviation 4 over 32 samples (radius 16) in the window's pixels. It is worked out on a picture
// of half the page's size with half those figures, the same blur once drawn at full size, for a
// quarter of the work. Its figures never change, so its shader is built once a run, and the
// blurred picture is kept while the page under it stays the same: a frame over it costs one
// picture, not the passes of a blur. Fades go through its opacity, over the sharp page.
Item {
    id: root

    // The page; it may be hidden, its picture is taken all the same.
    property Item source: null
    // False: the picture is taken once, and again only on refresh().
    property bool live: true

    function refresh() {
        picture.scheduleUpdate()
    }

    ShaderEffectSource {
        id: picture
        width: blur.width
        height: blur.height
        visible: false
        sourceItem: root.source
        textureSize: Qt.size(blur.width, blur.height)
        live: root.live
        smooth: true
    }
    GaussianBlur {
        id: blur
        width: Math.max(1, Math.ceil(root.width / 2))
        height: Math.max(1, Math.ceil(root.height / 2))
        transform: Scale {
            xScale: root.width / blur.width
            yScale: root.height / blur.height
        }
        source: picture
        radius: 8
        samples: 16
        deviation: 2
        cached: true
    }
}
