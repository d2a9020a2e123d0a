/*
 * Evaluates a law and its derivative from text. Parameters live in three maps, for bound pointers,
 * variables and constants, and a name is in at most one of them. parseExpression() collects them
 * in a symbol table, compiles the value, lets Ev3 derive the same text and compiles the printed
 * derivative against the same table. Parameters must therefore be set or bound before parsing.
 * Afterwards a variable or bound double can change freely, while a changed constant needs a new
 * parse.
 */
#include "expression/ExpressionParserSymbolicDiff.h"

#include "core/PhysicalConstants.h"

#include "expression/ev3/ErrBase.h"
#include "expression/ev3/ExpressionNode.h"
#include "expression/ev3/InfixParser.h"
#include "expression/ev3/Printer.h"
#include "expression/ev3/Simplify.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace {

struct NamedConstant {
    const char* name;
    double value;
};

// Serves both sides: the evaluator takes name and value, Ev3 the name alone, so a constant added
// here is known to both.
const NamedConstant kPhysicalConstants[] = {
    {"eps0", constants::vacuumPermittivity}, {"q", constants::elementaryCharge}, {"kb", constants::boltzmann},
    {"c", constants::speedOfLight},          {"h", constants::planck},           {"emass", constants::electronMass}};

// The evaluator's standard "epsilon" is its comparison tolerance, not the machine epsilon.
constexpr double kStandardEpsilon = 1e-10;

// Must list the same names that registerBuiltinSymbols() gives the evaluator, or a law could
// compile for its value and fail when derived.
const char* const kStandardConstantNames[] = {"e", "pi", "epsilon", "inf"};

} // namespace

ExpressionParserSymbolicDiff::ExpressionParserSymbolicDiff() = default;
ExpressionParserSymbolicDiff::~ExpressionParserSymbolicDiff() = default;

void ExpressionParserSymbolicDiff::setParameter(const std::string& name, double value, bool isConstant_)
{
    if (isConstant_)
        setConstant(name, value);
    else
        setVariable(name, value);
}

// Turns a constant into a variable if need be, but refuses a bound name, whose value belongs to
// the caller's double.
void ExpressionParserSymbolicDiff::setVariable(const std::string& name, double value)
{
    if (ptrsMap_.count(name) != 0)
        throw std::runtime_error(
            "ExpressionParserSymbolicDiff::setParameter--> Parameter previously bound with a *double, can't use "
            "setParameter, modify the bound value instead");
    constantsMap_.erase(name);
    auto it = variablesMap_.find(name);
    if (it != variablesMap_.end()) {
        // Assigned in place: compiled expressions hold the address of this map entry, and a
        // std::map keeps it stable while other names come and go.
        it->second = value;
        return;
    }
    if (!variablesMap_.emplace(name, value).second)
        throw std::runtime_error(
            "ExpressionParserSymbolicDiff::setParameter--> tried to insert in variablesMap_ without sucess");
}

// Constants are compiled by value, so a new value shows only after the next parseExpression(). A
// variable cannot be turned back into a constant.
void ExpressionParserSymbolicDiff::setConstant(const std::string& name, double value)
{
    if (ptrsMap_.count(name) != 0)
        throw std::runtime_error(
            "ExpressionParserSymbolicDiff::setConstant--> Parameter previously bound with a *double, can't use "
            "setConstant, modify the bound value instead");
    if (variablesMap_.count(name) != 0)
        throw std::runtime_error(
            "ExpressionParserSymbolicDiff::setConstant--> Parameter previously set to variable,  can't be changed "
            "to constant");
    if (isConstant(name)) {
        constantsMap_[name] = value;
        return;
    }
    if (!constantsMap_.emplace(name, value).second)
        throw std::runtime_error(
            "ExpressionParserSymbolicDiff::setConstants--> tried to insert in constantsMap_ without sucess");
}

// Takes the name over from a variable or constant. Expressions compiled earlier go on reading the
// retired double until the next parse, and the caller's double must outlive the expressions
// compiled with it.
void ExpressionParserSymbolicDiff::bindParameter(const std::string& name, double* value)
{
    // A compiled expression still reads the variable's double, so its node is kept alive.
    if (auto node = variablesMap_.extract(name))
        retiredVariables_.push_back(std::move(node));
    constantsMap_.erase(name);
    if (ptrsMap_.count(name) != 0)
        throw std::runtime_error(
            "ExpressionParserSymbolicDiff::bindParameter--> Parameter previously bound with a *double, modify the "
            "bound value instead");
    if (!ptrsMap_.emplace(name, value).second)
        throw std::runtime_error(
            "ExpressionParserSymbolicDiff::bindParameter--> tried to insert in ptrsMap_ without sucess");
}

bool ExpressionParserSymbolicDiff::isConstant(const std::string& name) const { return constantsMap_.count(name) != 0; }

bool ExpressionParserSymbolicDiff::isVariable(const std::string& name) const
{
    return variablesMap_.count(name) != 0 || ptrsMap_.count(name) != 0;
}

// The entries carry a prefix for their kind and are not bare names; within a kind they come sorted
// by name, as the maps are.
std::vector<std::string> ExpressionParserSymbolicDiff::getParameterList()
{
    std::vector<std::string> list;
    for (const auto& p : ptrsMap_)
        list.push_back("Pointer: " + p.first);
    for (const auto& v : variablesMap_)
        list.push_back("Var: " + v.first);
    for (const auto& c : constantsMap_)
        list.push_back("Const :" + c.first);
    return list;
}

double ExpressionParserSymbolicDiff::getValue() const { return valueExpression_.value(); }

// NaN until a parse with withDerivative set has succeeded.
double ExpressionParserSymbolicDiff::getDerivative() const { return derivativeExpression_.value(); }

// Not const, because the table receives writable addresses of the values in variablesMap_.
void ExpressionParserSymbolicDiff::registerSymbols(CompiledExpression::SymbolTable& table)
{
    for (auto& v : variablesMap_)
        table.addVariable(v.first, &v.second);
    for (const auto& c : constantsMap_)
        table.addConstant(c.first, c.second);
    for (const auto& p : ptrsMap_)
        table.addVariable(p.first, p.second);
}

// Must run after registerSymbols(): the table keeps the first entry of a name, so a user parameter
// called q or c hides the physical constant instead of clashing with it.
void ExpressionParserSymbolicDiff::registerBuiltinSymbols(CompiledExpression::SymbolTable& table) const
{
    table.addConstant("e", 2.718281828459045);
    if (table.addConstant("pi", 3.141592653589793) && table.addConstant("epsilon", kStandardEpsilon))
        table.addConstant("inf", std::numeric_limits<double>::infinity());
    table.withSign = true;
    for (const auto& k : kPhysicalConstants)
        table.addConstant(k.name, k.value);
}

void ExpressionParserSymbolicDiff::parseExpression(const std::string& expression, const std::string& variable,
                                                   bool withDerivative)
{
    CompiledExpression::SymbolTable table;
    registerSymbols(table);
    registerBuiltinSymbols(table);

    // A failure here throws before anything is replaced, so the earlier expressions stay usable.
    // Once this succeeds the new value expression is in place, even if the derivative fails below.
    if (!valueExpression_.compile(expression, table))
        throw std::runtime_error(
            "ExpressionParserSymbolicDiff::parseExpression--> error while parsing the expression with exprtk!");
    if (!withDerivative)
        return;
    // Only a variable or a bound pointer can be differentiated by; a name set as a constant is
    // refused.
    if (!isVariable(variable))
        throw std::runtime_error(
            "ExpressionParserSymbolicDiff::parseExpression--> Variable of differentiation not in our member "
            "variables!");
    const std::string derivative = deriveExpression(expression, variable);
    if (!derivativeExpression_.compile(derivative, table))
        throw std::runtime_error(
            "ExpressionParserSymbolicDiff::parseExpression--> error while parsing the derivated expression with "
            "exprtk!");
}

void ExpressionParserSymbolicDiff::registerEv3Variables(Ev3::InfixParser& parser) const
{
    // Numbers run on across the groups. With one pointer u and one variable k, u gets 1 and k gets
    // 2, and constants follow. Constants need a number too, so that Ev3 keeps them as named
    // leaves. deriveExpression() asks the parser for the number of its variable.
    int32_t next = 1;
    for (const auto& p : ptrsMap_)
        parser.setVariableId(p.first, next++);
    for (const auto& v : variablesMap_)
        parser.setVariableId(v.first, next++);
    for (const auto& c : constantsMap_)
        parser.setVariableId(c.first, next++);
    for (const auto& k : kPhysicalConstants)
        parser.setVariableId(k.name, next++);
    // The evaluator's standard constants are independent of every variable; as named leaves
    // they are printed into the derivative by name and resolved by the evaluator.
    for (const char* name : kStandardConstantNames)
        parser.setVariableId(name, next++);
}

namespace {

// Far above what any law needs; it only stops inputs whose derivative would explode.
constexpr long long kDerivationNodeBudget = 2000000;

// The budget is set through static calls and not on one tree, so the destructor must reset it on
// every way out, exceptions included. Scopes do not nest: the inner one would write -1 and not the
// outer value.
struct NodeBudgetScope {
    NodeBudgetScope() { Ev3::Expression::setNodeBudget(kDerivationNodeBudget); }
    ~NodeBudgetScope() { Ev3::Expression::setNodeBudget(-1); }
};

} // namespace

std::string ExpressionParserSymbolicDiff::deriveExpression(const std::string& expression, const std::string& variable)
{
    // Declared before the try block, so it covers parsing, simplifying, deriving and printing.
    NodeBudgetScope budget;
    try {
        Ev3::InfixParser parser;
        registerEv3Variables(parser);
        int32_t errors = 0;
        Ev3::Expression tree = parser.parseExpression(expression, errors);
        bool isSimplified = false;
        if (errors == 0) {
            isSimplified = Ev3::Simplify(tree);
        } else {
            // The parse error is what the caller needs to see, not a fault of the fragment.
            try {
                isSimplified = Ev3::Simplify(tree);
            } catch (const Ev3::ErrBase&) {
            }
            // Any parse error ends here; the simplification above only supplies the flag in the
            // message.
            throw std::runtime_error(
                "ExpressionParserSymbolicDiff::deriveExpression--> error while parsing the expression with Ev3!\n"
                "isSimplified = " +
                std::string(isSimplified ? "1" : "0"));
        }
        // Diff() identifies the variable by number, as given in registerEv3Variables(), and not by
        // name.
        const int32_t number = parser.variableNumber(variable);
        Ev3::Expression derivative = Ev3::Expression::Diff(tree, number);
        return Ev3::toString(derivative);
    } catch (const Ev3::ErrBase& err) {
        // Callers see std::runtime_error alone for Ev3 failures, with the place and the
        // description kept in the text.
        throw std::runtime_error("ExpressionParserSymbolicDiff::deriveExpression--> " + err.scope +
                                 "::" + err.operation + ": " + err.description);
    }
}
