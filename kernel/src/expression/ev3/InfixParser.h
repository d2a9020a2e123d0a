#pragma once

#include "expression/ev3/Expression.h"

#include <cstdint>
#include <map>
#include <string>

namespace Ev3 {

// Recursive-descent reader of infix text into a tree. It reads the grammar the evaluator
// reads: '^' right-associative, unary minus below '^' wherever it stands, no implied product.
// Anything it cannot read completely counts as an error instead of yielding a fragment.
class InfixParser {
public:
    enum Token : int32_t {
        tokName = 0,
        tokNumber = 1,
        tokEnd = 2,
        tokSeparator = ';',
        tokHash = '#',
        tokOpen = '(',
        tokClose = ')',
        tokMul = '*',
        tokPlus = '+',
        tokMinus = '-',
        tokDiv = '/',
        tokAssign = '=',
        tokPow = '^',
        tokBar = '|'
    };

    // Nesting deeper than this is refused, so no input can exhaust the stack.
    static constexpr int kMaxDepth = 200;
    // Longer texts are refused, as the evaluator refuses them.
    static constexpr size_t kMaxTextLength = 20000;

    InfixParser();

    Expression parseExpression(const std::string& text, int32_t& errors);

    void setVariableId(const std::string& name, int32_t number);
    std::string getVariableName(int32_t number) const;
    static bool isNotFunctionName(const std::string& name);
    bool isRegistryClosed() const { return registryClosed_; }
    int32_t variableNumber(const std::string& name) const; // -2 unknown, -1 function name

private:
    struct Result {
        Expression e;
        int depth = 0;
    };

    Result parseSum(bool readFirst);
    Result parseTerm(bool readFirst);
    Result parseUnary(bool readFirst);
    Result parsePower(bool readFirst);
    Result parsePrimary(bool readFirst);
    Result parseName();
    Result combine(int32_t op, Result a, Result b);
    void nextToken();
    void error(const char* text);
    bool tooDeep(int depth);

    std::map<std::string, int32_t> registry_;
    std::map<int32_t, std::string> names_;
    std::map<std::string, double> symbols_;
    int32_t token_ = tokSeparator;
    double numberValue_ = 0.0;
    std::string name_;
    int32_t errors_ = 0;
    int32_t openFunctionBrackets_ = 0;
    const std::string* input_ = nullptr;
    size_t pos_ = 0;
    int nesting_ = 0;
    bool aborted_ = false;
    bool registryClosed_ = false;
    int32_t nextVariable_ = 1;
};

} // namespace Ev3
