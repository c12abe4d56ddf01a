"""Reading, refreshing and writing the program's Qt translation sources (.ts files).

Shared by refresh-ts, check-ts and merge-ts. A message is keyed by (context, source,
comment), the key lupdate itself matches messages by.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TRANSLATION_DIR = os.path.join(ROOT, "resources", "translation")
# The folders whose texts the program shows; tests and tools are not translated.
SOURCE_DIRS = ("src", "qml")
# Every language the program offers. English is the source language: its file only holds
# the plural forms that %n texts need.
LANGUAGES = {
    "fr": {"file": "di-zorurev_fr.ts", "target": "fr_FR", "plural_only": False},
    "en": {"file": "di-zorurev_en.ts", "target": "en_US", "plural_only": True},
}


def ts_path(lang):
    return os.path.join(TRANSLATION_DIR, LANGUAGES[lang]["file"])


class Message:
    """One message of a .ts file, with its translation element kept for writing back."""

    def __init__(self, context, element):
        self.context = context
        self.element = element
        self.source = element.findtext("source") or ""
        self.comment = element.findtext("comment") or ""
        self.numerus = element.get("numerus") == "yes"
        self.translation = element.find("translation")

    @property
    def key(self):
        return (self.context, self.source, self.comment)

    @property
    def type(self):
        return self.translation.get("type", "") if self.translation is not None else ""

    def forms(self):
        """The translated texts: one, or one per plural form."""
        if self.translation is None:
            return []
        if self.numerus:
            return [f.text or "" for f in self.translation.findall("numerusform")]
        return [self.translation.text or ""]

    def is_finished(self):
        forms = self.forms()
        return self.type == "" and bool(forms) and all(forms)

    def set_forms(self, forms):
        """Writes finished texts; a plural message takes as many forms as it has."""
        if self.numerus:
            for element, text in zip(self.translation.findall("numerusform"), forms):
                element.text = text
        else:
            self.translation.text = forms[0]
        self.translation.attrib.pop("type", None)


def read_ts(path):
    """Returns (tree, [Message]) of a .ts file."""
    tree = ET.parse(path)
    messages = []
    for context in tree.getroot().iter("context"):
        name = context.findtext("name") or ""
        for element in context.findall("message"):
            messages.append(Message(name, element))
    return tree, messages


def write_ts(tree, path):
    tree.write(path, encoding="utf-8", xml_declaration=True)


def find_lupdate(given=None):
    for candidate in (given, os.environ.get("LUPDATE"), shutil.which("lupdate"),
                      "/usr/lib/qt5/bin/lupdate"):
        if candidate and os.path.exists(candidate):
            return candidate
    sys.exit("lupdate not found: install qttools5-dev-tools or pass --lupdate")


def refresh(lang, lupdate, path=None):
    """Brings one .ts file up to date with the sources: new texts are added unfinished,
    texts gone from the code are dropped, finished translations are kept. The file is
    replaced only when its content changes, and in one step, so that several build folders
    refreshing at once never see half a file. Returns True when it changed."""
    info = LANGUAGES[lang]
    path = path or ts_path(lang)
    folder = os.path.dirname(os.path.abspath(path))
    fd, temp = tempfile.mkstemp(prefix=".refresh-", suffix=".ts", dir=folder)
    os.close(fd)
    try:
        shutil.copyfile(path, temp)
        args = [lupdate, "-silent", "-no-obsolete", "-locations", "none", "-no-ui-lines",
                "-target-language", info["target"]]
        if info["plural_only"]:
            args.append("-pluralonly")
        args += [os.path.join(ROOT, d) for d in SOURCE_DIRS]
        args += ["-ts", temp]
        result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                universal_newlines=True)
        if result.returncode != 0:
            sys.stderr.write(result.stdout)
            sys.exit("lupdate failed on %s" % path)
        # lupdate warns about texts it cannot read (a tr() over a variable...): show them.
        if result.stdout.strip():
            sys.stderr.write(result.stdout)
        with open(path, "rb") as old, open(temp, "rb") as new:
            if old.read() == new.read():
                return False
        os.chmod(temp, os.stat(path).st_mode & 0o777)
        os.replace(temp, path)
        return True
    finally:
        if os.path.exists(temp):
            os.unlink(temp)


# The words the French keeps as they are (tools/translation/README.md): masculine, plural with -s.
KEPT_WORDS = ("ze-vorod", "ky-music", "va-reze", "di-radud")
# A French determiner that is always plural, then a kept word without its -s.
SINGULAR_AFTER_PLURAL = re.compile(r"\b(?:des|les|mes|tes|ses|nos|vos|leurs|ces|aux|plusieurs)\s+(%s)(?![\w-])"
                                   % "|".join(re.escape(w) for w in KEPT_WORDS))
# "OK" is written in capitals, as the dialogs' buttons of the desktop write it.
LOWER_OK = re.compile(r"(?<![\w-])Ok(?![\w-])")


def wording(text):
    """The departures of a French text from the program's French words, as short texts."""
    found = []
    for match in SINGULAR_AFTER_PLURAL.finditer(text):
        found.append("\"%s\" takes its plural -s" % match.group(0))
    if LOWER_OK.search(text):
        found.append("\"Ok\" is written \"OK\"")
    return found


PLACEHOLDER = re.compile(r"%L?(?:n|[1-9][0-9]?)")
TAG = re.compile(r"</?[A-Za-z][A-Za-z0-9]*(?:\s[^<>]*)?/?>")


def placeholders(text):
    return sorted(m.group(0) for m in PLACEHOLDER.finditer(text))


def tags(text):
    return sorted(m.group(0) for m in TAG.finditer(text))


def difference(expected, found):
    """(lost, added) between two sorted lists, counting repeats."""
    lost = list(expected)
    added = []
    for item in found:
        if item in lost:
            lost.remove(item)
        else:
            added.append(item)
    return lost, added
