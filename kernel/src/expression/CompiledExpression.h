#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mu {
class Parser;
}

// Thin adapter over the evaluator library: one compiled expression, variables bound by
// address, constants by value, and only pure arithmetic with functions accepted.
class CompiledExpression {
public:
    struct SymbolTable {
        std::vector<std::pair<std::string, double*>> variables;
        std::vector<std::pair<std::string, double>> constants;
        bool withSign = false;

        bool holds(const std::string& name) const;
        bool addVariable(const std::string& name, double* value);
        bool addConstant(const std::string& name, double value);
    };

    CompiledExpression();
    ~CompiledExpression();
    CompiledExpression(CompiledExpression&&) noexcept;
    CompiledExpression& operator=(CompiledExpression&&) noexcept;

    // Compiles text against the symbols; false when the text is refused or does not compile.
    bool compile(const std::string& text, const SymbolTable& symbols);
    // NaN until an expression is compiled.
    double value() const;
    bool isCompiled() const { return parser_ != nullptr; }

    // The logic, comparison, assignment, ternary and control forms are refused before compiling.
    static bool usesRefusedForm(const std::string& text);
    static bool isValidName(const std::string& name);

private:
    std::unique_ptr<mu::Parser> parser_;
};
