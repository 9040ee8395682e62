/*
 * Gives each UTF-16 code unit of a shell text a colour in one pass from left to right. The main
 * loop skips blanks, takes comments and operators whole, and otherwise gathers a word up to the
 * next blank or operator character. The scanners return the index just past their match, or -1
 * where they can find none. Two flags carry context from token to token: whether a command may
 * come next, and whether the next word is the target of a redirection.
 */
#include "core/shell_syntax/shell_token_colors.h"

#include "core/models/ecma_text.h"

#include <array>
#include <vector>

// Hand-written scanners stand in for the lexer's regular expressions: they take the same code
// units an ECMAScript engine (no Unicode mode) would, and run without building match objects on
// every repaint.

namespace mirun {
namespace shell_syntax {
namespace {

bool isNameStart(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNameChar(char16_t c)
{
    return isNameStart(c) || ecma::isDigit(c);
}

bool isHexDigit(char16_t c)
{
    return ecma::isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool startsWith(QStringView text, qsizetype at, QStringView what)
{
    // The length is compared first because sliced() must stay inside the text.
    return text.size() - at >= what.size() && text.sliced(at, what.size()) == what;
}

// The end of a name ([A-Za-z_][A-Za-z0-9_]*) at `at`, or -1.
qsizetype nameEnd(QStringView text, qsizetype at)
{
    if (at >= text.size() || !isNameStart(text[at].unicode()))
        return -1;
    qsizetype i = at + 1;
    while (i < text.size() && isNameChar(text[i].unicode()))
        ++i;
    return i;
}

} // namespace

bool _space(QStringView text, qsizetype i)
{
    return ecma::isSpace(text[i].unicode());
}

// Expects a quote character at the start and returns the index after its partner, or the text's
// size if it is never closed. For "a\"b" the escaped quote is stepped over and the result is 6.
qsizetype _quoteEnd(QStringView text, qsizetype start)
{
    const char16_t quote = text[start].unicode();
    qsizetype i = start + 1;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        // Backslash escapes count in double quotes only. One that ends the text has nothing to
        // escape and is passed as a plain character.
        if (quote == u'"' && c == u'\\' && i + 1 < text.size()) {
            i += 2;
            continue;
        }
        if (c == quote)
            return i + 1;
        ++i;
    }
    return text.size();
}

qsizetype _operator(QStringView text, qsizetype at)
{
    // Alternatives in the order an ECMAScript alternation tries them: the first that matches
    // wins, not the longest.
    if (startsWith(text, at, u"&&") || startsWith(text, at, u"||") || startsWith(text, at, u"|&"))
        return at + 2;
    // Digits in front of a redirection belong to it: 2>&1 gives 3, which leaves the 1 as a word of
    // its own. Digits with no redirection after them end in the switch below, which looks at the
    // first character and returns -1.
    qsizetype i = at;
    while (i < text.size() && ecma::isDigit(text[i].unicode()))
        ++i;
    // Longer forms stand before their own beginnings, or <<< would be taken as << with a stray <
    // behind it.
    static constexpr std::array<std::u16string_view, 7> redirections{u"<<<", u"<<-", u">>", u"<<",
                                                                     u"<>",  u"<&",  u">&"};
    for (const std::u16string_view r : redirections) {
        if (startsWith(text, i, QStringView(r.data(), qsizetype(r.size()))))
            return i + qsizetype(r.size());
    }
    if (i < text.size() && (text[i] == u'<' || text[i] == u'>'))
        return i + 1;
    switch (text[at].unicode()) {
    case u';':
    case u'|':
    case u'&':
    case u'(':
    case u')':
        return at + 1;
    default:
        return -1;
    }
}

qsizetype _variable(QStringView text, qsizetype at)
{
    const qsizetype n = text.size();
    if (at >= n)
        return -1;
    // The closing percent sign is required: %PATH% gives 6, while %d gives -1 and stays ordinary
    // text.
    if (text[at] == u'%') {
        const qsizetype end = nameEnd(text, at + 1);
        return end >= 0 && end < n && text[end] == u'%' ? end + 1 : -1;
    }
    if (text[at] != u'$' || at + 1 >= n)
        return -1;
    const char16_t next = text[at + 1].unicode();
    // An unclosed brace still counts as a variable, up to the first quote, blank or the end of the
    // text. So ${HOME} gives 7, and ${a followed by a blank gives 3.
    if (next == u'{') {
        qsizetype i = at + 2;
        while (i < n) {
            const char16_t c = text[i].unicode();
            if (c == u'}' || c == u'"' || c == u'\'' || ecma::isSpace(c))
                break;
            ++i;
        }
        return i < n && text[i] == u'}' ? i + 1 : i;
    }
    if (qsizetype end = nameEnd(text, at + 1); end >= 0) {
        // A colon is taken only with a name after it: $env:PATH is one variable ending at 9, but
        // $a: ends at 2, before the colon.
        if (end < n && text[end] == u':') {
            if (const qsizetype scoped = nameEnd(text, end + 1); scoped >= 0)
                return scoped;
        }
        return end;
    }
    switch (next) {
    case u'@':
    case u'#':
    case u'?':
    case u'$':
    case u'!':
    case u'*':
    case u'-':
        return at + 2;
    default:
        // One digit is taken, so $10 is the variable $1 followed by a plain 0.
        return ecma::isDigit(next) ? at + 2 : -1;
    }
}

} // namespace shell_syntax

namespace {

using shell_syntax::_operator;
using shell_syntax::_quoteEnd;
using shell_syntax::_space;
using shell_syntax::_variable;

// A half-open range inside a word, kept aside until the word has its own colour.
struct Span {
    qsizetype begin;
    qsizetype end;
    ColorValue color;
};

// Each character listed here must also be matched by _operator(). Otherwise the main loop would
// gather an empty word at it and never move on.
bool endsWord(char16_t c)
{
    switch (c) {
    case u';':
    case u'|':
    case u'&':
    case u'(':
    case u')':
    case u'<':
    case u'>':
        return true;
    default:
        return ecma::isSpace(c);
    }
}

bool isKeyword(QStringView word)
{
    static constexpr std::array<std::u16string_view, 17> keywords{
        u"if",   u"then", u"else", u"elif", u"fi",       u"for", u"while", u"until", u"do",
        u"done", u"case", u"esac", u"in",   u"function", u"{",   u"}",     u"!"};
    for (const std::u16string_view k : keywords) {
        if (word == QStringView(k.data(), qsizetype(k.size())))
            return true;
    }
    return false;
}

bool isPrefixCommand(QStringView word)
{
    static constexpr std::array<std::u16string_view, 5> prefixes{u"sudo", u"env", u"command",
                                                                 u"exec", u"time"};
    for (const std::u16string_view p : prefixes) {
        if (word == QStringView(p.data(), qsizetype(p.size())))
            return true;
    }
    return false;
}

// ^-?(?:[0-9]+(?:\.[0-9]+)?|0x[0-9a-fA-F]+)$ against the whole word.
bool isNumber(QStringView word)
{
    qsizetype i = word.startsWith(u'-') ? 1 : 0;
    const QStringView body = word.sliced(i);
    // An empty run is no match, which rules out 1. and .5 as well as 0x and a lone minus sign.
    auto allOf = [](QStringView s, auto predicate) {
        if (s.isEmpty())
            return false;
        for (const QChar c : s) {
            if (!predicate(c.unicode()))
                return false;
        }
        return true;
    };
    if (body.startsWith(u"0x") && allOf(body.sliced(2), shell_syntax::isHexDigit))
        return true;
    // Only the first dot splits the number, so 1.2.3 fails on the second dot in its fraction.
    const qsizetype dot = body.indexOf(u'.');
    if (dot < 0)
        return allOf(body, ecma::isDigit);
    return allOf(body.first(dot), ecma::isDigit) && allOf(body.sliced(dot + 1), ecma::isDigit);
}

// ^[A-Za-z_][A-Za-z0-9_]*= : the length of the name, or -1.
qsizetype assignmentName(QStringView word)
{
    const qsizetype end = shell_syntax::nameEnd(word, 0);
    return end >= 0 && end < word.size() && word[end] == u'=' ? end : -1;
}

void fill(TokenColors& colors, qsizetype begin, qsizetype end, ColorValue color)
{
    for (qsizetype i = begin; i < end; ++i)
        colors[i] = color;
}

} // namespace

TokenColors shellTokenColors(QStringView text)
{
    const qsizetype n = text.size();
    // Zero stays wherever no rule applies, such as blanks and plain arguments.
    TokenColors colors(n, 0);
    std::vector<Span> spans;
    bool commandPosition = true;
    bool afterRedirection = false;
    qsizetype off = 0;
    while (off < n) {
        const char16_t c = text[off].unicode();
        if (_space(text, off)) {
            if (c == u'\n')
                commandPosition = true;
            ++off;
            continue;
        }
        // Reached only where a token starts; a # inside a word, as in a#b, is consumed by the word
        // loop. The newline is left over so that the blank branch can mark the start of a new
        // command.
        if (c == u'#') {
            qsizetype end = text.indexOf(u'\n', off);
            if (end < 0)
                end = n;
            fill(colors, off, end, token_color::comment);
            off = end;
            continue;
        }
        // Tried before words, so that the 2 in 2> is coloured with the operator and not as a
        // number.
        if (const qsizetype end = _operator(text, off); end >= 0) {
            fill(colors, off, end, token_color::operatorToken);
            const QStringView op = text.sliced(off, end - off);
            // A redirection leaves commandPosition as it was, so in >out ls the ls is still the
            // command. Other operators start a new command.
            afterRedirection = op.contains(u'>') || op.contains(u'<');
            if (!afterRedirection)
                commandPosition = true;
            off = end;
            continue;
        }

        spans.clear();
        qsizetype pos = off;
        while (pos < n) {
            const char16_t u = text[pos].unicode();
            if (endsWord(u))
                break;
            // The escaped character is taken along, so a backslash before a blank does not end the
            // word.
            if (u == u'\\' && pos + 1 < n) {
                pos += 2;
            } else if (u == u'\'' || u == u'"') {
                const qsizetype end = _quoteEnd(text, pos);
                // The whole quote is noted before the variables in it, since later spans are
                // painted over earlier ones.
                spans.push_back({pos, end, token_color::quoted});
                if (u == u'"') {
                    qsizetype i = pos + 1;
                    while (i < end) {
                        if (text[i] == u'\\' && i + 1 < end) {
                            i += 2;
                        } else if (text[i] == u'$') {
                            // A dollar sign that starts no variable is stepped over and keeps the
                            // quote's colour.
                            const qsizetype v = _variable(text, i);
                            if (v < 0) {
                                ++i;
                                continue;
                            }
                            if (v <= end)
                                spans.push_back({i, v, token_color::variable});
                            i = v;
                        } else {
                            ++i;
                        }
                    }
                }
                pos = end;
            } else if (const qsizetype v = (u == u'$' || u == u'%') ? _variable(text, pos) : -1;
                       v >= 0) {
                spans.push_back({pos, v, token_color::variable});
                pos = v;
            } else {
                ++pos;
            }
        }

        const QStringView word = text.sliced(off, pos - off);
        // An assignment counts only where a command could stand. It leaves commandPosition set, so
        // in A=1 ls the ls is coloured as the command.
        const qsizetype name =
            commandPosition && !afterRedirection ? assignmentName(word) : qsizetype(-1);
        if (name >= 0) {
            fill(colors, off, off + name, token_color::variable);
        } else if (!afterRedirection && isKeyword(word)) {
            fill(colors, off, pos, token_color::keyword);
            // Another command may follow a keyword, as after then or do.
            commandPosition = true;
        } else if (isNumber(word)) {
            // Numbers and options are tested before the command colour and leave commandPosition
            // unchanged.
            fill(colors, off, pos, token_color::number);
        } else if (word.size() > 1 && word.front() == u'-') {
            fill(colors, off, pos, token_color::option);
        } else if (commandPosition && !afterRedirection) {
            fill(colors, off, pos, token_color::command);
            // The word after sudo or env is a command too; after other commands the words are
            // arguments.
            commandPosition = isPrefixCommand(word);
        }
        // Painted last, so quotes and variables show over the colour of the word around them.
        for (const Span& span : spans)
            fill(colors, span.begin, span.end, span.color);
        // A redirection has one word as its target, and the next word is judged normally again.
        afterRedirection = false;
        off = pos;
    }
    return colors;
}

} // namespace mirun
