import QtQuick 2.15
import QtTest 1.2
import "qrc:/Util/StoredName.js" as StoredName

// The one rule every name field uses: what Latin-1 cannot hold, and a name of only spaces.
TestCase {
    name: "StoredName"

    readonly property string latin1: "Only Latin-1 characters can be stored in this name."
    readonly property string spaces: "A name cannot be made only of spaces."

    function test_refusal_data() {
        return [
            { tag: "plain ASCII", text: "Night Pad", stored: true, refusal: "" },
            { tag: "Latin-1 accents and the last Latin-1 character", text: "Été ß \u00ff", stored: true, refusal: "" },
            { tag: "first character beyond Latin-1", text: "Pad \u0100", stored: true, refusal: latin1 },
            { tag: "euro sign (not in Latin-1)", text: "5 \u20ac", stored: true, refusal: latin1 },
            { tag: "emoji", text: "Pad \ud83d\ude00", stored: true, refusal: latin1 },
            { tag: "half an emoji", text: "Pad \ud83d", stored: true, refusal: latin1 },
            { tag: "CJK", text: "\u97f3\u8272", stored: true, refusal: latin1 },
            { tag: "only spaces", text: "   ", stored: true, refusal: spaces },
            { tag: "spaces and a tab", text: " \t ", stored: true, refusal: spaces },
            { tag: "spaces around a name", text: "  Pad  ", stored: true, refusal: "" },
            { tag: "empty: each field's own answer", text: "", stored: true, refusal: "" },
            { tag: "database name: emoji kept", text: "Fav \ud83d\ude00", stored: false, refusal: "" },
            { tag: "database name: only spaces", text: "  ", stored: false, refusal: spaces }
        ]
    }

    function test_refusal(data) {
        compare(StoredName.refusal(data.text, data.stored), data.refusal)
    }
}
