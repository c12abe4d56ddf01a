"""Tests of tools/translation: the check finds every kind of fault, naming the message,
and merge-ts settles versions of the French source from several branches."""

import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                     "tools", "translation")
sys.path.insert(0, TOOLS)
import tslib  # noqa: E402

HEADER = '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" language="fr_FR">\n'


def ts_file(folder, messages, name="di-zorurev_fr.ts"):
    """Writes a .ts file of one context "Page" holding the given <message> bodies."""
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(HEADER + "<context>\n    <name>Page</name>\n")
        for body in messages:
            numerus = ' numerus="yes"' if "numerusform" in body else ""
            f.write("    <message%s>\n        %s\n    </message>\n" % (numerus, body))
        f.write("</context>\n</TS>\n")
    return path


def run_tool(name, *args):
    result = subprocess.run([sys.executable, os.path.join(TOOLS, name)] + list(args),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    return result.returncode, result.stdout


class CheckTest(unittest.TestCase):
    # (row, message body, expected report line or None when the message is fine)
    ROWS = [
        ("finished", "<source>Save logs</source><translation>Enregistrer les journaux</translation>", None),
        ("same as the source", "<source>%1 / %2</source><translation>%1 / %2</translation>", None),
        ("missing", '<source>Save logs</source><translation type="unfinished"></translation>',
         'missing: [Page] "Save logs"'),
        ("unfinished", '<source>Save logs</source><translation type="unfinished">Enregistrer</translation>',
         'unfinished: [Page] "Save logs"'),
        ("placeholder lost", "<source>Saving %1 to %2</source><translation>Enregistrement de %1</translation>",
         'placeholder lost: [Page] "Saving %1 to %2": %2'),
        ("placeholder added", "<source>Saving %1</source><translation>Enregistrement de %1 (%2)</translation>",
         'placeholder added: [Page] "Saving %1": %2'),
        ("tag lost", "<source>&lt;b&gt;Info&lt;/b&gt; %1</source><translation>Info %1</translation>",
         'tag lost: [Page] "<b>Info</b> %1": </b> <b>'),
        ("tag added", "<source>Info %1</source><translation>&lt;i&gt;Info&lt;/i&gt; %1</translation>",
         'tag added: [Page] "Info %1": </i> <i>'),
        ("plural form missing",
         "<source>%n device(s)</source><translation><numerusform>%n appareil</numerusform>"
         "<numerusform></numerusform></translation>",
         'unfinished: [Page] "%n device(s)"'),
        ("plural form loses %n",
         "<source>%n device(s)</source><translation><numerusform>un appareil</numerusform>"
         "<numerusform>%n appareils</numerusform></translation>",
         'placeholder lost: [Page] "%n device(s)": %n'),
        ("multi-line source", '<source>Details:\n%1</source><translation type="unfinished"></translation>',
         'missing: [Page] "Details:\\n%1"'),
        ("vanished", '<source>Old</source><translation type="vanished">Vieux</translation>',
         'obsolete: [Page] "Old": no longer in the code: refresh the file'),
        # The program's French words: the kept words take -s in the plural, "OK" in capitals.
        ("kept word singular after a plural",
         "<source>va-reze&apos;s ze-vorods</source><translation>ze-vorods des va-reze</translation>",
         'wording: [Page] "va-reze\'s ze-vorods": "des va-reze" takes its plural -s'),
        ("kept word in the plural",
         "<source>va-reze&apos;s ze-vorods</source><translation>ze-vorods des va-rezes</translation>", None),
        ("kept word singular", "<source>My di-radud</source><translation>Mon di-radud</translation>", None),
        ("Ok as a button", "<source>Ok</source><translation>Ok</translation>",
         'wording: [Page] "Ok": "Ok" is written "OK"'),
        ("Ok in a sentence", "<source>Press Ok</source><translation>Appuyez sur Ok</translation>",
         'wording: [Page] "Press Ok": "Ok" is written "OK"'),
        ("OK", "<source>Ok</source><translation>OK</translation>", None),
        ("a word holding ok", "<source>Book</source><translation>Okapi, Bok</translation>", None),
    ]

    def test_each_fault_is_reported_on_its_message(self):
        for row, body, expected in self.ROWS:
            with self.subTest(row), tempfile.TemporaryDirectory() as folder:
                path = ts_file(folder, [body])
                code, output = run_tool("check-ts", path)
                if expected is None:
                    self.assertEqual(code, 0, output)
                    self.assertIn("translations complete", output)
                else:
                    self.assertEqual(code, 1, output)
                    self.assertIn("di-zorurev_fr.ts: " + expected, output.splitlines())

    def test_every_offending_message_is_listed(self):
        with tempfile.TemporaryDirectory() as folder:
            bodies = [body for _, body, expected in self.ROWS if expected]
            code, output = run_tool("check-ts", ts_file(folder, bodies))
            self.assertEqual(code, 1)
            self.assertEqual(len([line for line in output.splitlines() if line.startswith("di-zorurev_fr.ts: ")]),
                             len(bodies))
            self.assertIn("%d problem(s)" % len(bodies), output)

    def test_source_language_file_needs_only_plural_forms(self):
        with tempfile.TemporaryDirectory() as folder:
            plain = '<source>Save logs</source><translation type="unfinished"></translation>'
            plural = ('<source>%n device(s)</source><translation type="unfinished"><numerusform></numerusform>'
                      '<numerusform></numerusform></translation>')
            code, output = run_tool("check-ts", "--plural-only", ts_file(folder, [plain]))
            self.assertEqual(code, 0, output)
            code, output = run_tool("check-ts", "--plural-only", ts_file(folder, [plain, plural]))
            self.assertEqual(code, 1, output)
            self.assertIn('missing: [Page] "%n device(s)"', output)


class MergeTest(unittest.TestCase):
    """Versions of the program's French source as two branches would leave them."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        tree, self.messages = tslib.read_ts(tslib.ts_path("fr"))
        self.plain = [m for m in self.messages if not m.numerus and m.is_finished()]
        self.assertGreater(len(self.plain), 3)

    def version(self, name, edits):
        """A copy of the French source with {index: text or None (unfinished)} applied."""
        tree, messages = tslib.read_ts(tslib.ts_path("fr"))
        plain = [m for m in messages if not m.numerus and m.is_finished()]
        for index, text in edits.items():
            if text is None:
                plain[index].translation.text = ""
                plain[index].translation.set("type", "unfinished")
            else:
                plain[index].set_forms([text])
        folder = os.path.join(self.folder.name, name)
        os.mkdir(folder)
        path = os.path.join(folder, "di-zorurev_fr.ts")
        tslib.write_ts(tree, path)
        return path

    def translations(self, path):
        _, messages = tslib.read_ts(path)
        return {m.key: (m.forms(), m.is_finished()) for m in messages}

    def test_unfinished_messages_are_filled_from_other_versions(self):
        # Ours lacks two translations theirs has; theirs lacks one ours has; both differ on one.
        ours = self.version("ours", {0: None, 1: None, 3: "Notre version"})
        theirs = self.version("theirs", {2: None, 3: "Leur version"})
        code, output = run_tool("merge-ts", ours, theirs)
        self.assertEqual(code, 0, output)
        merged = self.translations(ours)
        for index in (0, 1, 2):
            message = self.plain[index]
            self.assertEqual(merged[message.key], (message.forms(), True), message.source)
        self.assertEqual(merged[self.plain[3].key], (["Notre version"], True))
        self.assertIn("disagreement on [%s] %r" % (self.plain[3].context, self.plain[3].source), output)
        # The merged file passes the check and keeps lupdate's own layout.
        code, output = run_tool("check-ts", ours)
        self.assertEqual(code, 0, output)
        with open(ours, encoding="utf-8") as f:
            self.assertTrue(f.read().startswith(HEADER))

    def test_a_text_no_version_translates_stays_listed(self):
        ours = self.version("ours", {0: None})
        theirs = self.version("theirs", {0: None})
        run_tool("merge-ts", ours, theirs)
        code, output = run_tool("check-ts", ours)
        self.assertEqual(code, 1)
        # lupdate may offer the same text's translation from another context, unfinished.
        line = '[%s] "%s"' % (self.plain[0].context, self.plain[0].source)
        self.assertTrue(any(line in l and ("missing" in l or "unfinished" in l) for l in output.splitlines()), output)


if __name__ == "__main__":
    unittest.main()
