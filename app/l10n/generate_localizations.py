#!/usr/bin/env python3
"""Turns the interface texts into the typed C++ catalogue.

Input: <texts>/<domain>/<language>.json, one JSON object per domain and language mapping each
key to its message. The template language (English) also declares the values of every message
that takes some, as "@key": "name: kind [format], ...", with kind integer, number or text and
format plain (integer default), decimal or oneDecimal. Another language may repeat a
declaration; it must then be identical.

A template declaration may instead be an object that also states a same-text rule, written once:
{"values": "...", "sameAs": "otherKey", "except": "es, it"} gives the key the texts of otherKey
in every language but the excepted ones; "sameAs": "otherKey.count" the forms of the choice on
count inside otherKey; "sameInEveryLanguage": true the template's text in every language. The
texts stay written in every file, and a table that breaks a rule is an error. "unused": "seconds"
names values that every text leaves out on purpose (the accessor still takes them).

Message syntax: literal text with {name} where a value goes; {name, plural, one{...} other{...}}
chooses a form by a count, {name, select, a{...} other{...}} by a text; {@name} is replaced by the
build setting given as --constant name=value. A backslash escapes "{", "}" or itself.

Every inconsistency (missing or unknown key, undeclared or unused value, a plural without the
forms its language needs, malformed text) is reported and the exit status is 1, which stops
the build. Outputs are rewritten only when their content changes, so editing one language
recompiles that language alone.
"""

import argparse
import json
import os
import re
import sys

TEMPLATE_LANGUAGE = "en"

# Plural forms each language must give (CLDR cardinal rules) and the languages whose "one"
# category also holds counts other than 1, so that form must show the count. A zero form is
# always allowed and needed only where English has one: an Arabic message without it shows
# the other form for 0.
PLURAL_CATEGORIES = {
    "ar": ("one", "two", "few", "many", "other"),
    "pl": ("one", "few", "many", "other"),
    "ru": ("one", "few", "many", "other"),
}
DEFAULT_CATEGORIES = ("one", "other")
ONE_HOLDS_OTHER_COUNTS = {"fr", "pt", "ru"}
FORM_ORDER = ("zero", "one", "two", "few", "many", "other")

KINDS = {"integer", "number", "text"}
FORMATS = {"plain", "decimal", "oneDecimal"}

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq emit signals slots foreach forever
""".split())
# Names that the catalogue class, or the script object that QML reads, already use.
RESERVED_KEYS = {
    "localeName", "rightToLeft", "keys", "message", "keyCount",
    "constructor", "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable", "toLocaleString",
    "toString", "valueOf",
}
LOCAL_NAMES = {"values"}

KEY_RE = re.compile(r"^[a-z][A-Za-z0-9]*$")
NAME_RE = re.compile(r"^[a-z][A-Za-z0-9]*$")


class CatalogueError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# Message syntax


class Literal:
    def __init__(self, text):
        self.text = text


class Placeholder:
    def __init__(self, name):
        self.name = name


class Choice:
    """A plural (forms keyed by category) or select (cases keyed by value) choice."""

    def __init__(self, name, kind, branches):
        self.name = name
        self.kind = kind
        self.branches = branches  # list of (key, nodes) in source order


def parse_message(text, constants=None):
    nodes, pos = _parse_nodes(text, 0, False, constants or {})
    return nodes


def _parse_nodes(text, pos, nested, constants):
    nodes = []
    literal = []

    def flush():
        if literal:
            nodes.append(Literal("".join(literal)))
            literal.clear()

    while pos < len(text):
        ch = text[pos]
        if ch == "\\":
            if pos + 1 >= len(text) or text[pos + 1] not in "{}\\":
                raise CatalogueError("a backslash must be followed by {, } or another backslash")
            literal.append(text[pos + 1])
            pos += 2
        elif text.startswith("{@", pos):
            end = text.find("}", pos)
            name = text[pos + 2:end] if end >= 0 else ""
            if name not in constants:
                raise CatalogueError("{@%s} is not a build constant given to the generator "
                                     "(--constant %s=...)" % (name, name or "name"))
            literal.append(constants[name])
            pos = end + 1
        elif ch == "{":
            flush()
            node, pos = _parse_placeholder(text, pos + 1, constants)
            nodes.append(node)
        elif ch == "}":
            if nested:
                flush()
                return nodes, pos
            raise CatalogueError("unexpected } (write \\} for a literal brace)")
        else:
            if ord(ch) < 0x20 and ch != "\n" or 0x7F <= ord(ch) < 0xA0:
                raise CatalogueError("control character U+%04X in the text" % ord(ch))
            if 0xE000 <= ord(ch) <= 0xF8FF:
                raise CatalogueError("private use character U+%04X in the text" % ord(ch))
            literal.append(ch)
            pos += 1
    if nested:
        raise CatalogueError("a form is not closed with }")
    flush()
    return nodes, pos


def _parse_placeholder(text, pos, constants):
    end = _find_any(text, pos, ",}")
    if end < 0:
        raise CatalogueError("a placeholder is not closed with }")
    name = text[pos:end].strip()
    if not NAME_RE.match(name):
        raise CatalogueError("bad placeholder name %r" % name)
    if text[end] == "}":
        return Placeholder(name), end + 1
    kind_end = text.find(",", end + 1)
    if kind_end < 0:
        raise CatalogueError("{%s, ...} needs plural or select followed by its forms" % name)
    kind = text[end + 1:kind_end].strip()
    if kind not in ("plural", "select"):
        raise CatalogueError("{%s, %s, ...}: expected plural or select" % (name, kind))
    pos = kind_end + 1
    branches = []
    seen = set()
    while True:
        while pos < len(text) and text[pos].isspace():
            pos += 1
        if pos >= len(text):
            raise CatalogueError("the %s on %s is not closed with }" % (kind, name))
        if text[pos] == "}":
            pos += 1
            break
        open_brace = text.find("{", pos)
        if open_brace < 0:
            raise CatalogueError("the %s on %s is not closed with }" % (kind, name))
        key = text[pos:open_brace].strip()
        if not key or re.search(r"[\s{}]", key):
            raise CatalogueError("bad %s key %r on %s" % (kind, key, name))
        if key in seen:
            raise CatalogueError("the %s on %s repeats %r" % (kind, name, key))
        seen.add(key)
        nodes, pos = _parse_nodes(text, open_brace + 1, True, constants)
        branches.append((key, nodes))
        pos += 1  # the closing brace of the form
    if not branches:
        raise CatalogueError("the %s on %s has no forms" % (kind, name))
    return Choice(name, kind, branches), pos


def _find_any(text, pos, chars):
    for i in range(pos, len(text)):
        if text[i] in chars:
            return i
        if text[i] == "{":
            return -1
    return -1


def walk(nodes):
    for node in nodes:
        yield node
        if isinstance(node, Choice):
            for _, branch in node.branches:
                yield from walk(branch)


# ---------------------------------------------------------------------------------------------
# Declarations


class Value:
    def __init__(self, name, kind, fmt):
        self.name = name
        self.kind = kind
        self.fmt = fmt

    def cpp_param(self):
        if self.kind == "integer":
            return "qint64 " + self.name
        if self.kind == "number":
            return "double " + self.name
        return "const QString& " + self.name


def parse_declaration(text):
    values = []
    if not isinstance(text, str):
        raise CatalogueError("a declaration must be a text such as \"count: integer\"")
    for part in text.split(","):
        words = part.replace(":", " : ").split()
        if len(words) not in (3, 4) or words[1] != ":":
            raise CatalogueError("bad value declaration %r (expected \"name: kind [format]\")"
                                 % part.strip())
        name, kind = words[0], words[2]
        fmt = words[3] if len(words) == 4 else ("plain" if kind == "integer" else None)
        if not NAME_RE.match(name) or name in CPP_KEYWORDS or name in LOCAL_NAMES:
            raise CatalogueError("bad value name %r" % name)
        if kind not in KINDS:
            raise CatalogueError("value %s: unknown kind %r (integer, number or text)" % (name, kind))
        if kind == "text" and fmt is not None:
            raise CatalogueError("value %s: a text takes no number format" % name)
        if kind == "number" and fmt not in ("decimal", "oneDecimal"):
            raise CatalogueError("value %s: a number needs the format decimal or oneDecimal" % name)
        if fmt is not None and fmt not in FORMATS:
            raise CatalogueError("value %s: unknown format %r" % (name, fmt))
        if any(v.name == name for v in values):
            raise CatalogueError("value %s is declared twice" % name)
        values.append(Value(name, kind, fmt))
    return values


class SameTextRule:
    def __init__(self, target, part, every, excepted):
        self.target = target  # key, or None
        self.part = part  # value of the target whose choice is meant, or None for the whole text
        self.every = every  # identical in every language
        self.excepted = excepted  # languages the rule leaves free


DECLARATION_FIELDS = ("values", "sameAs", "except", "sameInEveryLanguage", "unused")


def parse_template_declaration(declaration):
    """Returns the value declaration text (or None) and the same-text rule (or None)."""
    if not isinstance(declaration, dict):
        return declaration, None
    unknown = [f for f in declaration if f not in DECLARATION_FIELDS]
    if unknown:
        raise CatalogueError("unknown declaration field %s (known: %s)"
                             % (", ".join(unknown), ", ".join(DECLARATION_FIELDS)))
    values = declaration.get("values")
    if values is not None and not isinstance(values, str):
        raise CatalogueError("\"values\" must be a text such as \"count: integer\"")
    same_as = declaration.get("sameAs")
    every = declaration.get("sameInEveryLanguage", False)
    excepted = declaration.get("except", "")
    if same_as is not None and not isinstance(same_as, str):
        raise CatalogueError("\"sameAs\" must name a key, or a key and a value as key.value")
    if not isinstance(every, bool):
        raise CatalogueError("\"sameInEveryLanguage\" must be true or false")
    if not isinstance(excepted, str):
        raise CatalogueError("\"except\" must list languages as a text such as \"es, it\"")
    excepted = [l.strip() for l in excepted.split(",") if l.strip()]
    if same_as is None and not every:
        if excepted:
            raise CatalogueError("\"except\" needs \"sameAs\" or \"sameInEveryLanguage\"")
        return values, None
    target, part = same_as, None
    if same_as is not None:
        target, _, part = same_as.partition(".")
        if not KEY_RE.match(target) or (part and not NAME_RE.match(part)) or same_as.endswith("."):
            raise CatalogueError("\"sameAs\": %r is not a key or key.value" % same_as)
        part = part or None
    return values, SameTextRule(target, part, every, excepted)


def parse_unused(declaration, values):
    """The values that every text leaves out on purpose, from "unused": "name, ..."."""
    if not isinstance(declaration, dict) or "unused" not in declaration:
        return set()
    text = declaration["unused"]
    if not isinstance(text, str):
        raise CatalogueError("\"unused\" must list value names as a text such as \"seconds\"")
    names = [n.strip() for n in text.split(",") if n.strip()]
    declared = {v.name for v in values}
    for name in names:
        if name not in declared:
            raise CatalogueError("\"unused\" names %s, which is not a declared value" % name)
    return set(names)


def canonical_text(nodes, names):
    """The message in one spelling, values renamed by names, so equal texts compare equal."""
    out = []
    for node in nodes:
        if isinstance(node, Literal):
            out.append(re.sub(r"([{}\\])", r"\\\1", node.text))
        elif isinstance(node, Placeholder):
            out.append("{%s}" % names.get(node.name, "?" + node.name))
        else:
            if node.kind == "plural":
                branches = sorted(node.branches, key=lambda b: FORM_ORDER.index(b[0])
                                  if b[0] in FORM_ORDER else len(FORM_ORDER))
            else:
                branches = sorted(node.branches, key=lambda b: (b[0] == "other", b[0]))
            out.append("{%s, %s, %s}" % (names.get(node.name, "?" + node.name), node.kind, " ".join(
                "%s{%s}" % (key, canonical_text(branch, names)) for key, branch in branches)))
    return "".join(out)


# ---------------------------------------------------------------------------------------------
# Reading and checking


class Message:
    def __init__(self, key, domain):
        self.key = key
        self.domain = domain
        self.values = []
        self.declaration = None
        self.same = None  # SameTextRule or None
        self.unused = set()  # values no text shows, on purpose
        self.texts = {}  # language -> source text
        self.nodes = {}  # language -> parsed nodes


def _reject_duplicates(pairs):
    result = {}
    for key, value in pairs:
        if key in result:
            raise CatalogueError("key %s appears twice" % key)
        result[key] = value
    return result


def read_file(path):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f, object_pairs_hook=_reject_duplicates)
    except (OSError, UnicodeDecodeError, ValueError, CatalogueError) as e:
        raise CatalogueError(str(e))
    if not isinstance(data, dict):
        raise CatalogueError("the file must hold one JSON object")
    return data


class Checker:
    def __init__(self, texts_dir, languages, constants=None):
        self.texts_dir = texts_dir
        self.languages = languages
        self.constants = constants or {}
        self.errors = []
        self.messages = {}  # key -> Message, in domain then file order

    def error(self, where, text):
        self.errors.append("%s: %s" % (where, text))

    def run(self):
        if TEMPLATE_LANGUAGE not in self.languages:
            self.error(self.texts_dir, "the languages must include %s" % TEMPLATE_LANGUAGE)
            return
        try:
            domains = sorted(d for d in os.listdir(self.texts_dir)
                             if os.path.isdir(os.path.join(self.texts_dir, d)))
        except OSError as e:
            self.error(self.texts_dir, str(e))
            return
        if not domains:
            self.error(self.texts_dir, "no text folders")
        for domain in domains:
            self.read_domain(domain)
        for message in self.messages.values():
            self.check_message(message)
        for message in self.messages.values():
            if message.same is not None:
                self.check_same_text(message)

    def path(self, domain, language):
        return os.path.join(self.texts_dir, domain, language + ".json")

    def read_domain(self, domain):
        folder = os.path.join(self.texts_dir, domain)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".json") and name[:-5] not in self.languages:
                self.error(os.path.join(folder, name), "not one of the languages "
                           + ", ".join(self.languages))
        files = {}
        for language in self.languages:
            path = self.path(domain, language)
            if not os.path.exists(path):
                self.error(path, "missing: every language needs the file of every text folder")
                continue
            try:
                files[language] = read_file(path)
            except CatalogueError as e:
                self.error(path, str(e))
        template = files.get(TEMPLATE_LANGUAGE)
        if template is None:
            return
        template_path = self.path(domain, TEMPLATE_LANGUAGE)
        domain_keys = []
        for entry, text in template.items():
            if entry.startswith("@"):
                continue
            if not KEY_RE.match(entry) or entry in CPP_KEYWORDS or entry in RESERVED_KEYS:
                self.error(template_path, "%s: not a usable key (lowerCamelCase, not a reserved "
                           "name)" % entry)
                continue
            if entry in self.messages:
                self.error(template_path, "%s: key already defined in %s"
                           % (entry, self.messages[entry].domain))
                continue
            message = Message(entry, domain)
            declaration = template.get("@" + entry)
            if declaration is not None:
                try:
                    values, message.same = parse_template_declaration(declaration)
                    if values is not None:
                        message.values = parse_declaration(values)
                        message.declaration = values
                    message.unused = parse_unused(declaration, message.values)
                except CatalogueError as e:
                    self.error(template_path, "%s: %s" % (entry, e))
                    continue
            self.messages[entry] = message
            domain_keys.append(entry)
        for entry in template:
            if entry.startswith("@") and entry[1:] not in template:
                self.error(template_path, "%s: declares values of a key that does not exist" % entry)
        keys = set(domain_keys)
        for language, data in files.items():
            path = self.path(domain, language)
            for entry, text in data.items():
                if entry.startswith("@"):
                    key = entry[1:]
                    if key in keys and language != TEMPLATE_LANGUAGE:
                        if isinstance(text, dict):
                            self.error(path, "%s: same-text rules are declared once, in %s.json"
                                       % (entry, TEMPLATE_LANGUAGE))
                        else:
                            self.check_declaration(path, self.messages[key], text)
                    elif key not in template:
                        self.error(path, "%s: declares values of a key that does not exist" % entry)
                    continue
                if entry not in template:
                    self.error(path, "%s: unknown key (not in %s.json)" % (entry, TEMPLATE_LANGUAGE))
                    continue
                if entry not in keys:
                    continue
                if not isinstance(text, str):
                    self.error(path, "%s: the message must be a text" % entry)
                    continue
                self.messages[entry].texts[language] = text
            for key in domain_keys:
                if key not in data:
                    self.error(path, "%s: missing key" % key)

    def check_declaration(self, path, message, text):
        try:
            values = parse_declaration(text)
        except CatalogueError as e:
            self.error(path, "%s: %s" % (message.key, e))
            return
        mine = [(v.name, v.kind, v.fmt) for v in values]
        template = [(v.name, v.kind, v.fmt) for v in message.values]
        if mine != template:
            self.error(path, "%s: value names or types differ from %s.json (%r, there %r)"
                       % (message.key, TEMPLATE_LANGUAGE, text, message.declaration or ""))

    def check_message(self, message):
        template_zero = set()
        for language in [TEMPLATE_LANGUAGE] + [l for l in self.languages if l != TEMPLATE_LANGUAGE]:
            text = message.texts.get(language)
            if text is None:
                continue
            where = "%s: %s" % (self.path(message.domain, language), message.key)
            try:
                nodes = parse_message(text, self.constants)
            except CatalogueError as e:
                self.error(where, str(e))
                continue
            if self.check_nodes(where, language, message, nodes, template_zero):
                message.nodes[language] = nodes
            if language == TEMPLATE_LANGUAGE:
                for node in walk(nodes):
                    if isinstance(node, Choice) and node.kind == "plural" and any(
                            k == "zero" for k, _ in node.branches):
                        template_zero.add(node.name)

    def check_same_text(self, message):
        rule = message.same
        where = "%s: %s" % (self.path(message.domain, TEMPLATE_LANGUAGE), message.key)
        unknown = [l for l in rule.excepted if l not in self.languages]
        if unknown:
            self.error(where, "except names %s, not one of the languages %s"
                       % (", ".join(unknown), ", ".join(self.languages)))
            return
        languages = [l for l in self.languages if l not in rule.excepted]
        own = {v.name: "#%d" % i for i, v in enumerate(message.values)}
        if rule.every and TEMPLATE_LANGUAGE in rule.excepted:
            self.error(where, "sameInEveryLanguage compares with %s, which except cannot name"
                       % TEMPLATE_LANGUAGE)
            return
        if rule.every and TEMPLATE_LANGUAGE in message.nodes:
            expected = canonical_text(message.nodes[TEMPLATE_LANGUAGE], own)
            for language in languages:
                nodes = message.nodes.get(language)
                if nodes is not None and canonical_text(nodes, own) != expected:
                    self.error("%s: %s" % (self.path(message.domain, language), message.key),
                               "differs from %s.json, but is declared the same in every language"
                               % TEMPLATE_LANGUAGE)
        if rule.target is None:
            return
        target = self.messages.get(rule.target)
        if target is None or target is message:
            self.error(where, "sameAs names %s, %s" % (rule.target, "itself" if target else
                                                      "which is not a key"))
            return
        if rule.part is None:
            theirs = {v.name: "#%d" % i for i, v in enumerate(target.values)}
            if [(v.kind, v.fmt) for v in message.values] != [(v.kind, v.fmt) for v in target.values]:
                self.error(where, "sameAs %s, whose values differ in kind or number" % target.key)
                return
        else:
            value = next((v for v in target.values if v.name == rule.part), None)
            if value is None or len(message.values) != 1 or (
                    message.values[0].kind, message.values[0].fmt) != (value.kind, value.fmt):
                self.error(where, "sameAs %s.%s: %s must take one value of the kind of %s in %s"
                           % (target.key, rule.part, message.key, rule.part, target.key))
                return
            theirs = {rule.part: "#0"}
        for language in languages:
            mine, other = message.nodes.get(language), target.nodes.get(language)
            if mine is None or other is None:
                continue
            target_where = self.path(target.domain, language)
            if rule.part is not None:
                choices = [n for n in walk(other) if isinstance(n, Choice) and n.name == rule.part]
                if len(choices) != 1:
                    self.error("%s: %s" % (target_where, target.key), "holds %d choices on %s; "
                               "%s takes the forms of exactly one" % (len(choices), rule.part,
                                                                       message.key))
                    continue
                other = choices
            if canonical_text(mine, own) != canonical_text(other, theirs):
                self.error("%s: %s" % (self.path(message.domain, language), message.key),
                           "differs from %s%s, but is declared the same%s"
                           % (target.key, " (its choice on %s)" % rule.part if rule.part else "",
                              " in every language but " + ", ".join(rule.excepted)
                              if rule.excepted else ""))

    def check_nodes(self, where, language, message, nodes, template_zero):
        declared = {v.name: v for v in message.values}
        used = set()
        ok = True
        for node in walk(nodes):
            if isinstance(node, Literal):
                continue
            value = declared.get(node.name)
            if value is None:
                self.error(where, "{%s} is not a declared value (declare it in %s.json as "
                           "\"@%s\")" % (node.name, TEMPLATE_LANGUAGE, message.key))
                ok = False
                continue
            used.add(node.name)
            if isinstance(node, Placeholder):
                continue
            if node.kind == "plural":
                ok &= self.check_plural(where, language, node, value, template_zero)
            else:
                if value.kind != "text":
                    self.error(where, "select on %s, which is not a text" % node.name)
                    ok = False
                if not any(k == "other" for k, _ in node.branches):
                    self.error(where, "select on %s has no other case" % node.name)
                    ok = False
        unused = [v.name for v in message.values if v.name not in used | message.unused]
        if unused:
            self.error(where, "value names differ between languages: the text does not use %s"
                       % ", ".join(unused))
            ok = False
        shown = sorted(used & message.unused)
        if shown:
            self.error(where, "the text uses %s, which %s.json declares unused"
                       % (", ".join(shown), TEMPLATE_LANGUAGE))
            ok = False
        return ok

    def check_plural(self, where, language, node, value, template_zero):
        ok = True
        if value.kind != "integer":
            self.error(where, "plural on %s, which is not an integer" % node.name)
            ok = False
        categories = PLURAL_CATEGORIES.get(language, DEFAULT_CATEGORIES)
        forms = [k for k, _ in node.branches]
        allowed = set(categories) | {"zero"}
        for form in forms:
            if form not in allowed:
                self.error(where, "plural on %s: %s is not a form of %s (%s)"
                           % (node.name, form, language, ", ".join(sorted(allowed, key=FORM_ORDER.index))))
                ok = False
        needed = list(categories)
        if node.name in template_zero:
            needed.insert(0, "zero")
        missing = [c for c in needed if c not in forms]
        if missing:
            reason = " (%s has a zero form)" % TEMPLATE_LANGUAGE if "zero" in missing else ""
            self.error(where, "plural on %s lacks the form %s that %s needs%s"
                       % (node.name, ", ".join(missing), language, reason))
            ok = False
        if language in ONE_HOLDS_OTHER_COUNTS:
            for key, branch in node.branches:
                if key == "one" and not any(isinstance(n, Placeholder) and n.name == node.name
                                            for n in walk(branch)):
                    self.error(where, "plural on %s: the one form must show {%s}, since in %s it "
                               "also serves counts other than 1" % (node.name, node.name, language))
                    ok = False
        return ok


# ---------------------------------------------------------------------------------------------
# C++ output
#
# Each language is data: one compact program per message, read by formatMessage() at run time
# (message_program.h). The typed accessors exist once, in the base class. Program code units:
# text as itself; ARG + format * 32 + value index; PLURAL + value index, a mask of the forms,
# then per form in zero..other order its length and program; SELECT + value index, the case
# count, per case the key length, key, program length and program, then the other program's
# length and program. Texts never hold code units of the private use area, so no escaping.

ARG, PLURAL, SELECT = 0xE000, 0xE100, 0xE200
FORMAT_CODES = {"plain": 0, "decimal": 1, "oneDecimal": 2, None: 3}
KIND_CODES = {"integer": "i", "number": "n", "text": "t"}
MAX_VALUES = 32


def encode(nodes, index_of):
    units = []
    for node in nodes:
        if isinstance(node, Literal):
            units.extend(utf16_units(node.text))
        elif isinstance(node, Placeholder):
            value, index = index_of[node.name]
            units.append(ARG + FORMAT_CODES[value.fmt] * MAX_VALUES + index)
        elif node.kind == "plural":
            branches = dict(node.branches)
            mask = sum(1 << FORM_ORDER.index(form) for form in branches)
            units += [PLURAL + index_of[node.name][1], mask]
            for form in FORM_ORDER:
                if form in branches:
                    units += sized(encode(branches[form], index_of))
        else:
            cases = [(k, b) for k, b in node.branches if k != "other"]
            units += [SELECT + index_of[node.name][1], len(cases)]
            for key, branch in cases:
                units += sized(utf16_units(key)) + sized(encode(branch, index_of))
            units += sized(encode(dict(node.branches)["other"], index_of))
    return units


def sized(units):
    if len(units) > 0xFFFF:
        raise CatalogueError("a form is longer than 65535 code units")
    return [len(units)] + units


def utf16_units(text):
    data = text.encode("utf-16-le")
    return [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]


def cpp_u16_literal(units):
    parts = []
    hex_escape_open = False
    for unit in units:
        ch = chr(unit) if unit < 0x80 else None
        if ch is not None and 0x20 <= unit < 0x7F and ch not in '\\"?':
            if hex_escape_open and ch in "0123456789abcdefABCDEF":
                parts.append('" u"')
            parts.append(ch)
            hex_escape_open = False
        elif ch in ('\\', '"'):
            parts.append("\\" + ch)
            hex_escape_open = False
        else:
            parts.append("\\x%X" % unit)
            hex_escape_open = True
    return 'u"' + "".join(parts) + '"'


def comment_text(text):
    return text.replace("\n", "\\n").replace("*/", "* /")


def snake_case(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


class Generator:
    def __init__(self, checker, args):
        # Key order, whatever text folder a key lives in, so moving a key changes no output.
        self.messages = sorted(checker.messages.values(), key=lambda m: m.key)
        self.languages = checker.languages
        self.class_name = args.class_name
        self.base = snake_case(args.class_name)
        self.include_dir = args.include_dir.strip("/")
        self.out_dir = os.path.join(args.out, self.include_dir)
        self.source_note = "// Generated by generate_localizations.py from %s: do not edit.\n" % (
            args.source_label or args.texts)

    def include(self, name):
        return '#include "%s/%s"' % (self.include_dir, name)

    def lang_class(self, language):
        return self.class_name + language[:1].upper() + language[1:]

    def write(self, name, content):
        path = os.path.join(self.out_dir, name)
        try:
            with open(path, encoding="utf-8") as f:
                if f.read() == content:
                    return
        except OSError:
            pass
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(content)
        os.replace(tmp, path)

    def run(self):
        for m in self.messages:
            if len(m.values) > MAX_VALUES:
                raise CatalogueError("%s: more than %d values" % (m.key, MAX_VALUES))
        programs = {language: [self.program(m, language) for m in self.messages]
                    for language in self.languages}
        os.makedirs(self.out_dir, exist_ok=True)
        self.write(self.base + ".h", self.base_header())
        self.write(self.base + ".cpp", self.base_source())
        for language in self.languages:
            self.write("%s_%s.h" % (self.base, language), self.language_header(language))
            self.write("%s_%s.cpp" % (self.base, language),
                       self.language_source(language, programs[language]))

    def program(self, message, language):
        index_of = {v.name: (v, i) for i, v in enumerate(message.values)}
        return encode(message.nodes[language], index_of)

    def base_header(self):
        c = self.class_name
        out = [self.source_note, "#pragma once\n",
               "#include <QString>", "#include <QStringView>\n", "#include <span>\n",
               '#include "app/l10n/message_locale.h"',
               '#include "app/l10n/message_program.h"\n',
               "// The interface texts of one language: an accessor per plain text, an operation per",
               "// text with values. Each language's table is a subclass that supplies every text;",
               "// tables are immutable and live as long as the process.",
               "class %s {" % c, "public:",
               "    static constexpr int keyCount = %d;\n" % len(self.messages),
               "    virtual ~%s();" % c,
               "    %s(const %s&) = delete;" % (c, c),
               "    %s& operator=(const %s&) = delete;\n" % (c, c),
               "    // The table's language code; plural forms and number formats follow it.",
               "    const QString& localeName() const { return m_localeName; }\n"]
        for m in self.messages:
            out.append("    // %s" % comment_text(m.texts[TEMPLATE_LANGUAGE]))
            out.append("    QString %s(%s) const;" % (m.key, self.signature(m)))
        out += ["",
                "    // Every key with the kinds of its values, in key order, for callers that go by name.",
                "    static std::span<const MessageKey> keys();",
                "    // The text of the key at an index of keys(), its values given in order.",
                "    QString message(int index, std::span<const MessageArg> values = {}) const;\n",
                "protected:",
                "    %s(QString localeName, const QStringView (&programs)[keyCount]);\n" % c,
                "private:",
                "    QString m_localeName;",
                "    const MessageLocale* m_messageLocale;",
                "    const QStringView* m_programs;",
                "};\n",
                "// The table of a bare language code (\"%s\"), or null when there is none."
                % ", ".join(self.languages),
                "const %s* %sFor(QStringView languageCode);" % (c, c[0].lower() + c[1:]), ""]
        return "\n".join(out)

    def signature(self, message):
        return ", ".join(v.cpp_param() for v in message.values)

    def base_source(self):
        c = self.class_name
        out = [self.source_note, self.include(self.base + ".h")]
        out += [self.include("%s_%s.h" % (self.base, l)) for l in self.languages]
        out += ["",
                "%s::%s(QString localeName, const QStringView (&programs)[keyCount])" % (c, c),
                "    : m_localeName(std::move(localeName)),",
                "      m_messageLocale(&MessageLocale::forLanguage(m_localeName)),",
                "      m_programs(programs)",
                "{", "}\n",
                "%s::~%s() = default;\n" % (c, c),
                "std::span<const MessageKey> %s::keys()" % c, "{",
                "    static constexpr MessageKey table[] = {"]
        for m in self.messages:
            kinds = "".join(KIND_CODES[v.kind] for v in m.values)
            out.append('        {"%s", "%s"},' % (m.key, kinds))
        out += ["    };", "    return table;", "}\n",
                "QString %s::message(int index, std::span<const MessageArg> values) const" % c, "{",
                "    if (index < 0 || index >= keyCount) return {};",
                "    return formatMessage(m_programs[index], values, *m_messageLocale);", "}\n"]
        for i, m in enumerate(self.messages):
            out.append("QString %s::%s(%s) const" % (c, m.key, self.signature(m)))
            out.append("{")
            if m.values:
                args = ", ".join("MessageArg(%s)" % v.name for v in m.values)
                out.append("    const MessageArg values[] = {%s};" % args)
                out.append("    return formatMessage(m_programs[%d], values, *m_messageLocale);" % i)
            else:
                out.append("    return literalMessage(m_programs[%d]);" % i)
            out.append("}\n")
        out += ["const %s* %sFor(QStringView languageCode)" % (c, c[0].lower() + c[1:]), "{"]
        for language in self.languages:
            out += ["    if (languageCode == u\"%s\") {" % language,
                    "        static const %s table;" % self.lang_class(language),
                    "        return &table;", "    }"]
        out += ["    return nullptr;", "}", ""]
        return "\n".join(out)

    def language_header(self, language):
        lc = self.lang_class(language)
        return "\n".join([self.source_note, "#pragma once\n", self.include(self.base + ".h"), "",
                          "class %s final : public %s {" % (lc, self.class_name), "public:",
                          "    %s();" % lc, "};", ""])

    def language_source(self, language, programs):
        lc = self.lang_class(language)
        out = [self.source_note, self.include("%s_%s.h" % (self.base, language)), "",
               "namespace {", "", "// One program per key, in key order.",
               "constexpr QStringView programs[%s::keyCount] = {" % self.class_name]
        for m, units in zip(self.messages, programs):
            out.append("    QStringView(%s, %d), // %s" % (cpp_u16_literal(units), len(units), m.key))
        out += ["};", "", "} // namespace", "",
                "%s::%s() : %s(QStringLiteral(\"%s\"), programs) {}" % (lc, lc, self.class_name, language),
                ""]
        return "\n".join(out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--texts", required=True, help="folder of <domain>/<language>.json")
    parser.add_argument("--out", help="output root; the files go to <out>/<include-dir>")
    parser.add_argument("--class", dest="class_name", default="AppLocalizations")
    parser.add_argument("--include-dir", default="app/l10n")
    parser.add_argument("--languages", default="ar,de,en,es,fr,it,nl,pl,pt,ru,tr")
    parser.add_argument("--check", action="store_true", help="check the texts, write nothing")
    parser.add_argument("--source-label", help="how the generated files name their source")
    parser.add_argument("--constant", action="append", default=[], metavar="NAME=VALUE",
                        help="a build setting that texts insert as {@NAME}; may be empty")
    args = parser.parse_args(argv)
    if not args.check and not args.out:
        parser.error("--out is required unless --check is given")
    constants = {}
    for definition in args.constant:
        name, sep, value = definition.partition("=")
        if not sep or not NAME_RE.match(name):
            parser.error("--constant wants NAME=VALUE, got %r" % definition)
        if any(ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0 or 0xE000 <= ord(c) <= 0xF8FF for c in value):
            parser.error("--constant %s: the value holds a control or private use character" % name)
        constants[name] = value

    languages = [l.strip() for l in args.languages.split(",") if l.strip()]
    checker = Checker(args.texts, languages, constants)
    checker.run()
    if checker.errors:
        for line in checker.errors:
            print(line, file=sys.stderr)
        print("%d error(s) in the interface texts" % len(checker.errors), file=sys.stderr)
        return 1
    if not args.check:
        try:
            Generator(checker, args).run()
        except CatalogueError as e:
            print(e, file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
