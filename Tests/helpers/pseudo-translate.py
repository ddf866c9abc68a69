#!/usr/bin/env python3
"""pseudo-translate.py IN.ts OUT.ts

Writes a translation of every text in IN.ts (as lupdate gathers them) into a pseudo-language:
each text in brackets, its letters accented and its length grown by 40 %, placeholders
(%1, %n) kept. A window shown in it gives away any text that is not translatable (it shows
no brackets) and any that does not fit (the closing bracket is cut off).
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

ACCENTED = str.maketrans(
    "aceinousyzACEINOUSYZ",
    "áçéîñöüšýžÅÇÉÎÑÖÜŠÝŽ")
PLACEHOLDER = re.compile(r"%(?:n|L?\d+)")


def pseudo(text):
    parts = PLACEHOLDER.split(text)
    holders = PLACEHOLDER.findall(text)
    body = "".join(p.translate(ACCENTED) + (holders[i] if i < len(holders) else "")
                   for i, p in enumerate(parts))
    # The padding repeats the text's own letters, so it is as wide as the words around it;
    # a text of several words grows by another word, one of a single word grows longer.
    letters = "".join(parts).replace("%", "").translate(ACCENTED) or "x"
    grow = math.ceil(len(text) * 0.4)
    padding = (letters * (grow // len(letters) + 1))[:grow]
    joiner = " " if " " in text.strip() else ""
    return "[" + body + joiner + padding.strip() + "]"


def main(source, target):
    tree = ET.parse(source)
    root = tree.getroot()
    root.set("language", "en")
    for message in root.iter("message"):
        text = message.find("source").text or ""
        translation = message.find("translation")
        translation.attrib.pop("type", None)
        for child in list(translation):
            translation.remove(child)
        if message.get("numerus") == "yes":
            translation.text = None
            for _ in range(2):
                ET.SubElement(translation, "numerusform").text = pseudo(text)
        else:
            translation.text = pseudo(text)
    tree.write(target, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
