/*
 * Adapts muParser to a small arithmetic language. A caller fills a SymbolTable and passes it to
 * compile(), which first scans the text for refused forms, then builds a parser, evaluates it once
 * as a trial and keeps it only on success. value() runs the kept parser. The table may go after
 * compile(), but the doubles behind its variables must stay alive for as long as value() is
 * called.
 */
#include "expression/CompiledExpression.h"

#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace {

// NaN fails both comparisons and so gives 0.
double signFunction(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }
double erfFunction(double x) { return std::erf(x); }
double erfcFunction(double x) { return std::erfc(x); }
double logFunction(double x) { return std::log(x); }

// The cast matters: isalpha() has undefined behaviour for a negative char, which a byte outside
// ASCII can be.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace

bool CompiledExpression::SymbolTable::holds(const std::string& name) const
{
    for (const auto& v : variables)
        if (v.first == name)
            return true;
    for (const auto& c : constants)
        if (c.first == name)
            return true;
    return false;
}

// The first registration of a name wins, across variables and constants alike; a later one returns
// false and leaves the table unchanged. The order in which callers add symbols therefore sets
// their precedence.
bool CompiledExpression::SymbolTable::addVariable(const std::string& name, double* value)
{
    if (!isValidName(name) || holds(name))
        return false;
    variables.emplace_back(name, value);
    return true;
}

bool CompiledExpression::SymbolTable::addConstant(const std::string& name, double value)
{
    if (!isValidName(name) || holds(name))
        return false;
    constants.emplace_back(name, value);
    return true;
}

// Defaulted here and not in the header, because the unique_ptr needs the complete mu::Parser type
// to destroy it.
CompiledExpression::CompiledExpression() = default;
CompiledExpression::~CompiledExpression() = default;
CompiledExpression::CompiledExpression(CompiledExpression&&) noexcept = default;
CompiledExpression& CompiledExpression::operator=(CompiledExpression&&) noexcept = default;

// Accepts x1 and _a, but not 1x, a-b or an empty name.
bool CompiledExpression::isValidName(const std::string& name)
{
    if (name.empty() || !isNameStart(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(), isNameChar);
}

bool CompiledExpression::usesRefusedForm(const std::string& text)
{
    static const char* const words[] = {"and", "nand",   "nor", "not",   "or",     "xnor",  "xor",
                                        "if",  "switch", "for", "while", "repeat", "return"};
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        switch (c) {
        case '&':
        case '|':
        case '<':
        case '>':
        case '=':
        case '!':
        case '?':
        case ':':
        case '%':
        case ';': return true;
        default: break;
        }
        // Names are read whole and compared in lower case, so IF is refused while iffy passes. In
        // 1e5 the digit is skipped and e5 is tested as a word, which is harmless.
        if (isNameStart(c)) {
            size_t j = i + 1;
            while (j < text.size() && isNameChar(text[j]))
                ++j;
            std::string word = text.substr(i, j - i);
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            for (const char* w : words)
                if (word == w)
                    return true;
            i = j;
        } else {
            ++i;
        }
    }
    return false;
}

bool CompiledExpression::compile(const std::string& text, const SymbolTable& symbols)
{
    if (usesRefusedForm(text))
        return false;
    auto parser = std::make_unique<mu::Parser>();
    try {
        // The evaluator's own constants are replaced by the symbol table's.
        parser->ClearConst();
        // ClearConst() has removed these two as well, so they are defined again.
        parser->DefineConst("_pi", 3.141592653589793);
        parser->DefineConst("_e", 2.718281828459045);
        parser->DefineFun("log", logFunction);
        parser->DefineFun("erf", erfFunction);
        parser->DefineFun("erfc", erfcFunction);
        if (symbols.withSign)
            parser->DefineFun("sign", signFunction);
        // The parser receives the address, so later changes of the double reach value() without
        // compiling again; constants are copied and stay fixed.
        for (const auto& v : symbols.variables)
            parser->DefineVar(v.first, v.second);
        for (const auto& c : symbols.constants)
            parser->DefineConst(c.first, c.second);
        parser->SetExpr(text);
        parser->Eval(); // builds the byte code once, so later evaluations only run it
        // A comma-separated list such as a, b evaluates to several results and is refused.
        if (parser->GetNumResults() != 1)
            return false;
    } catch (const mu::Parser::exception_type&) {
        return false;
    }
    // Stored last, so a failed compile leaves the previous expression in use.
    parser_ = std::move(parser);
    return true;
}

double CompiledExpression::value() const
{
    if (!parser_)
        return std::numeric_limits<double>::quiet_NaN();
    return parser_->Eval();
}
