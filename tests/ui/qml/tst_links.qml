import QtQuick 2.15
import QtTest 1.2
import "qrc:/Util"
import "qrc:/Util/KyLinks.js" as KyLinks

// Links in outside text: only web and mail addresses are handed to the system.
TestCase {
    id: testCase
    name: "Links"
    width: 400
    height: 200
    when: windowShown
    visible: true

    Component {
        id: labelComponent
        KyRichLabel {
            text: "<a href=\"javascript:alert(1)\">one</a> <a href=\"file:///etc/passwd\">two</a>"
        }
    }

    function test_links_data() {
        return [
            { tag: "javascript", link: "javascript:alert(1)", opened: false },
            { tag: "file", link: "file:///etc/passwd", opened: false },
            { tag: "data", link: "data:text/html,<b>x</b>", opened: false },
            { tag: "no scheme", link: "www.example.org", opened: false },
            { tag: "http", link: "http://example.org/a", opened: true },
            { tag: "HTTPS", link: "HTTPS://example.org/b", opened: true },
            { tag: "mailto", link: "mailto:someone@example.org", opened: true }
        ]
    }

    function test_links(data) {
        var label = createTemporaryObject(labelComponent, testCase)
        verify(label)
        openedLinks.take()
        if (!data.opened)
            ignoreWarning(new RegExp("Link ignored: "))
        label.linkActivated(data.link)
        var opened = openedLinks.take()
        compare(opened.length, data.opened ? 1 : 0)
        if (data.opened)
            compare(opened[0].toLowerCase(), data.link.toLowerCase())
        compare(KyLinks.isOpenable(data.link), data.opened)
    }
}
