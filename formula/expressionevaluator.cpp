#include "expressionevaluator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

namespace {

struct OperatorDef
{
    const char *text;
    int precedence;
};

enum OperatorIndex {
    OpRoot = 0,
    OpShiftRight, OpShiftLeft, OpGreaterEqual, OpLessEqual, OpNotEqual, OpNotEqual2, OpEqual,
    OpAnd, OpOr, OpAssign, OpPower, OpRemainder, OpMultiply, OpDivide, OpIntDivide,
    OpMinus, OpPlus, OpLess, OpGreater, OpBitAnd, OpBitOr,
    OperatorCount
};

// Matched in index order, so every two-character operator is tried before
// the one-character operator it starts with.
constexpr OperatorDef operators[OperatorCount] = {
    {"", -1},    {">>", 19}, {"<<", 19}, {">=", 18}, {"<=", 18}, {"!=", 17}, {"<>", 17},
    {"==", 17},  {"&&", 14}, {"||", 13}, {"=", 1},   {"^", 22},  {"%", 21},  {"*", 21},
    {"/", 21},   {"\\", 21}, {"-", 20},  {"+", 20},  {"<", 18},  {">", 18},  {"&", 16},
    {"|", 15},
};

// Names include the opening parenthesis, so "sin(" never matches "sinh(".
constexpr const char *functions[] = {
    "sin(", "cos(", "tan(", "sinh(", "cosh(", "tanh(", "asin(", "acos(",
    "atan(", "exp(", "log(", "log10(", "sqrt(", "ceil(", "floor(", "abs(",
};
constexpr int FunctionCount = int(std::size(functions));

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool isLetter(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// For a decimal literal "digits.digitsE[sign]digits" out of the range of a
// double: whether it is too large (rather than too small).
bool overflows(const std::string &literal)
{
    const size_t point = literal.find('.');
    const size_t e = literal.find('e');
    // The power of ten of the first significant digit, exponent included.
    long long magnitude = 0;
    const size_t firstInt = literal.find_first_not_of('0');
    if (firstInt < point) {
        magnitude = (long long)(point - firstInt) - 1;
    } else {
        const size_t firstFrac = literal.find_first_not_of('0', point + 1);
        if (firstFrac >= e)
            return false; // zero
        magnitude = -(long long)(firstFrac - point);
    }
    long long exponent = 0;
    size_t i = e + 1;
    const bool negative = i < literal.size() && literal[i] == '-';
    if (i < literal.size() && (literal[i] == '-' || literal[i] == '+'))
        ++i;
    for (; i < literal.size() && exponent < 1'000'000; ++i)
        exponent = exponent * 10 + (literal[i] - '0');
    return magnitude + (negative ? -exponent : exponent) > 0;
}

int precedence(const ExprNode *node) { return operators[node->index].precedence; }

bool groupsFromRight(const ExprNode *node)
{
    return node->index == OpPower || node->index == OpAssign;
}

// Whether a new operator takes the right operand of `current` as its own left
// operand, instead of the whole of `current`.
bool bindsTighter(const ExprNode *op, const ExprNode *current)
{
    return precedence(op) > precedence(current)
           || (precedence(op) == precedence(current) && groupsFromRight(op));
}

// Truncation toward zero to a signed 32-bit integer, refused for NaN and for
// values whose truncation does not fit.
bool toInt32(double x, std::int32_t *out)
{
    if (!(x > -2147483649.0 && x < 2147483648.0))
        return false;
    *out = std::int32_t(x);
    return true;
}

double applyFunction(int index, double x)
{
    switch (index) {
    case 0: return std::sin(x);
    case 1: return std::cos(x);
    case 2: return std::tan(x);
    case 3: return std::sinh(x);
    case 4: return std::cosh(x);
    case 5: return std::tanh(x);
    case 6: return std::asin(x);
    case 7: return std::acos(x);
    case 8: return std::atan(x);
    case 9: return std::exp(x);
    case 10: return std::log(x);
    case 11: return std::log10(x);
    case 12: return std::sqrt(x);
    case 13: return std::ceil(x);
    case 14: return std::floor(x);
    case 15: return std::fabs(x);
    }
    return NaN;
}

// The integer operators work on 32-bit integers. A divisor of 0, a shift
// count outside 0..31 or an operand that does not fit gives NaN, which the
// caller shows as a failed calculation instead of a made-up number.
double applyIntegerOperator(int index, double l, double r)
{
    std::int32_t a = 0;
    std::int32_t b = 0;
    if (!toInt32(l, &a) || !toInt32(r, &b))
        return NaN;
    switch (index) {
    case OpShiftRight:
        return b < 0 || b > 31 ? NaN : double(a >> b);
    case OpShiftLeft:
        // Through unsigned: bits shifted out are dropped, as the 32-bit
        // register would.
        return b < 0 || b > 31 ? NaN : double(std::int32_t(std::uint32_t(a) << b));
    case OpRemainder:
        if (b == 0)
            return NaN;
        return b == -1 ? 0.0 : double(a % b); // INT_MIN % -1 overflows
    case OpBitAnd:
        return double(a & b);
    case OpBitOr:
        return double(a | b);
    }
    return NaN;
}

} // namespace

ExpressionEvaluator::ExpressionEvaluator() = default;
ExpressionEvaluator::~ExpressionEvaluator() = default;

ExpressionEvaluator &ExpressionEvaluator::instance()
{
    static ExpressionEvaluator evaluator;
    return evaluator;
}

QString ExpressionEvaluator::messageOf(int code)
{
    switch (code) {
    case UnexpectedEnd: return u"意外的行尾标志"_s;
    case SyntaxError: return u"语法错误"_s;
    case UnbalancedBrackets: return u"括号不匹配"_s;
    case UndefinedOperator: return u"未定义的操作符"_s;
    case AssignToConstant: return u"不能给常数赋值"_s;
    }
    return {};
}

void ExpressionEvaluator::fail(int code, int pos)
{
    // Only the first error counts; every step returns once one is pending.
    if (failed())
        return;
    m_errorCode = code;
    m_errorPos = pos;
}

void ExpressionEvaluator::setExpression(const char *text)
{
    if (!text)
        text = "";
    const size_t length = strnlen(text, MaxTextLength + 1);
    m_buffer.fill(0);
    if (length > size_t(MaxTextLength)) {
        fail(SyntaxError, MaxTextLength);
        return;
    }
    std::memcpy(m_buffer.data(), text, length);

    // Brackets of every shape become parentheses and the text is lower-cased,
    // so names, hexadecimal digits and prefixes are case-insensitive.
    int depth = 0;
    for (size_t i = 0; i < length; ++i) {
        char &c = m_buffer[i];
        if (c == '[' || c == '{')
            c = '(';
        else if (c == ']' || c == '}')
            c = ')';
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth < 0) {
            fail(UnbalancedBrackets, int(i));
            return;
        }
    }
    if (depth != 0)
        fail(UnbalancedBrackets, int(length) + 1);
}

void ExpressionEvaluator::setExpression(const QByteArray &text)
{
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0 && nul <= MaxTextLength) {
        m_buffer.fill(0);
        fail(SyntaxError, int(nul));
        return;
    }
    setExpression(text.constData());
}

void ExpressionEvaluator::clear()
{
    m_errorCode = NoError;
    m_errorPos = 0;
    m_buffer.fill(0);
    m_readPos = 0;
    m_root = nullptr;
    m_nodes.clear();
}

void ExpressionEvaluator::reset()
{
    clear();
    m_variables.fill(0.0);
}

int ExpressionEvaluator::setVariable(char letter, double value)
{
    if (letter < 'a' || letter > 'z')
        return 0;
    m_variables[size_t(letter - 'a')] = value;
    return 1;
}

double ExpressionEvaluator::variable(char letter) const
{
    if (letter < 'a' || letter > 'z')
        return 0.0;
    return m_variables[size_t(letter - 'a')];
}

void ExpressionEvaluator::skipBlanks()
{
    while (peek() == ' ')
        ++m_readPos;
}

bool ExpressionEvaluator::lookingAt(const char *text) const
{
    const size_t length = std::strlen(text);
    return std::strncmp(m_buffer.data() + m_readPos, text, length) == 0;
}

void ExpressionEvaluator::expectClosingBracket()
{
    if (peek() == ')')
        ++m_readPos;
    else
        fail(UnbalancedBrackets, m_readPos);
}

bool ExpressionEvaluator::atEnd()
{
    skipBlanks();
    const char c = peek();
    return c == '\0' || c == ')' || c == ',';
}

ExprNode *ExpressionEvaluator::newNode(ExprNode *parent, int kind, int index)
{
    auto node = std::make_unique<ExprNode>();
    node->parent = parent;
    node->kind = kind;
    node->index = index;
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
}

void ExpressionEvaluator::parse()
{
    if (failed())
        return;
    m_root = parseExpression();
}

// Precedence climbing under a placeholder root of precedence -1. Operators of
// equal precedence group from the left, as in every spreadsheet (10-3-2 is 5),
// except power and assignment, which group from the right (2^3^2 is 512,
// a=b=3 assigns both).
ExprNode *ExpressionEvaluator::parseExpression()
{
    ExprNode *root = newNode(nullptr, ExprNode::Operator, OpRoot);
    ExprNode *current = root;
    root->right = parseOperand(root);
    if (failed())
        return root;
    while (!atEnd()) {
        ExprNode *op = parseOperator(current);
        if (failed())
            return root;
        // Up to the operator the new one binds tighter than (the root at
        // the latest); the new one takes over its right operand.
        while (!bindsTighter(op, current))
            current = current->parent;
        op->left = current->right;
        op->parent = current;
        op->left->parent = op;
        current->right = op;
        // Grouping may hand "=" a whole sub-expression as its target (a+b=3);
        // only a lone variable can take a value.
        if (op->index == OpAssign && op->left->kind != ExprNode::Variable) {
            fail(AssignToConstant, m_readPos - 1);
            return root;
        }
        op->right = parseOperand(op);
        if (failed())
            return root;
        current = op;
    }
    return root->right;
}

ExprNode *ExpressionEvaluator::parseOperand(ExprNode *parent)
{
    skipBlanks();
    if (peek() == '(') {
        ++m_readPos;
        ExprNode *inner = parseExpression();
        inner->parent = parent;
        if (failed())
            return inner;
        expectClosingBracket();
        return inner;
    }

    ExprNode *node = newNode(parent, ExprNode::Number, -1);
    const char c = peek();
    const char after = c ? m_buffer[size_t(m_readPos) + 1] : '\0';
    if (isLetter(c) && !isLetter(after)) {
        node->kind = ExprNode::Variable;
        node->index = c - 'a';
        ++m_readPos;
        return node;
    }
    if (isLetter(c) && isLetter(after)) {
        for (int i = 0; i < FunctionCount; ++i) {
            if (!lookingAt(functions[i]))
                continue;
            m_readPos += int(std::strlen(functions[i]));
            node->kind = ExprNode::Function;
            node->index = i;
            node->left = parseExpression();
            node->left->parent = node;
            if (failed())
                return node;
            expectClosingBracket();
            return node;
        }
        // An unknown name falls through to the number, which refuses it.
    }
    parseNumber(node);
    return node;
}

void ExpressionEvaluator::parseNumber(ExprNode *node)
{
    node->kind = ExprNode::Number;
    node->number = 0.0;
    double sign = 1.0;
    if (peek() == '-' || peek() == '+') {
        if (peek() == '-')
            sign = -1.0;
        ++m_readPos;
    }
    if (!isDigit(peek()) && peek() != '.') {
        fail(SyntaxError, m_readPos);
        return;
    }

    double value = 0.0;
    if (peek() == '0' && m_buffer[size_t(m_readPos) + 1] != '.') {
        // Binary, hexadecimal or octal; none of them takes a fraction or an exponent.
        ++m_readPos;
        if (peek() == 'b') {
            ++m_readPos;
            for (char d = peek(); d == '0' || d == '1'; d = peek()) {
                value = value * 2 + (d - '0');
                ++m_readPos;
            }
        } else if (peek() == 'x') {
            ++m_readPos;
            for (char d = peek();; d = peek()) {
                int digit;
                if (isDigit(d))
                    digit = d - '0';
                else if (d >= 'a' && d <= 'f')
                    digit = d - 'a' + 10;
                else
                    break;
                value = value * 16 + digit;
                ++m_readPos;
            }
        } else {
            for (char d = peek(); d >= '0' && d <= '7'; d = peek()) {
                value = value * 8 + (d - '0');
                ++m_readPos;
            }
        }
        node->number = value * sign;
        return;
    }

    // The literal's digits are collected and converted at once, so that every
    // digit counts and the result is the double nearest to the written value
    // (0.0000000000000000001e19 is 1).
    std::string literal;
    auto takeDigits = [&] {
        const int begin = m_readPos;
        while (isDigit(peek()))
            ++m_readPos;
        literal.append(m_buffer.data() + begin, size_t(m_readPos - begin));
        return m_readPos - begin;
    };
    if (takeDigits() == 0)
        literal += '0';
    literal += '.';
    if (peek() == '.')
        ++m_readPos;
    if (takeDigits() == 0)
        literal += '0';
    literal += 'e';
    if (peek() == 'e') {
        ++m_readPos;
        if (peek() == '-' || peek() == '+')
            literal += m_buffer[size_t(m_readPos++)];
    }
    if (takeDigits() == 0)
        literal += '0';
    const char *first = literal.data();
    const char *last = first + literal.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range)
        value = overflows(literal) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc() || end != last)
        value = 0.0;
    node->number = value * sign;
}

ExprNode *ExpressionEvaluator::parseOperator(ExprNode *current)
{
    skipBlanks();
    ExprNode *node = newNode(current, ExprNode::Operator, -1);
    for (int i = 1; i < OperatorCount; ++i) {
        if (!lookingAt(operators[i].text))
            continue;
        if (i == OpAssign && current->right->kind != ExprNode::Variable) {
            fail(AssignToConstant, m_readPos);
            return node;
        }
        m_readPos += int(std::strlen(operators[i].text));
        node->index = i;
        return node;
    }
    fail(SyntaxError, m_readPos);
    return node;
}

double ExpressionEvaluator::evaluate()
{
    if (!m_root || failed())
        return NaN;
    return evaluateNode(m_root);
}

double ExpressionEvaluator::evaluateNode(const ExprNode *node)
{
    switch (node->kind) {
    case ExprNode::Number:
        return node->number;
    case ExprNode::Variable:
        return m_variables[size_t(node->index)];
    case ExprNode::Function:
        return applyFunction(node->index, evaluateNode(node->left));
    case ExprNode::Operator:
        return applyOperator(node);
    }
    return NaN;
}

double ExpressionEvaluator::applyOperator(const ExprNode *node)
{
    switch (node->index) {
    case OpRoot:
        return evaluateNode(node->right);
    case OpAssign: {
        const double value = evaluateNode(node->right);
        m_variables[size_t(node->left->index)] = value;
        return value;
    }
    case OpPower: {
        const double r = evaluateNode(node->right);
        return std::pow(evaluateNode(node->left), r);
    }
    case OpAnd:
        if (evaluateNode(node->left) == 0.0)
            return 0.0;
        return evaluateNode(node->right) != 0.0 ? 1.0 : 0.0;
    case OpOr:
        if (evaluateNode(node->left) != 0.0)
            return 1.0;
        return evaluateNode(node->right) != 0.0 ? 1.0 : 0.0;
    }

    const double l = evaluateNode(node->left);
    const double r = evaluateNode(node->right);
    switch (node->index) {
    case OpGreaterEqual: return l >= r ? 1.0 : 0.0;
    case OpLessEqual: return l <= r ? 1.0 : 0.0;
    case OpNotEqual:
    case OpNotEqual2: return l != r ? 1.0 : 0.0;
    case OpEqual: return l == r ? 1.0 : 0.0;
    case OpMultiply: return l * r;
    case OpDivide: return l / r;
    case OpIntDivide: {
        // The quotient of the doubles, truncated; a zero divisor or a quotient
        // beyond 32 bits gives NaN.
        std::int32_t q = 0;
        return toInt32(l / r, &q) ? double(q) : NaN;
    }
    case OpMinus: return l - r;
    case OpPlus: return l + r;
    case OpLess: return l < r ? 1.0 : 0.0;
    case OpGreater: return l > r ? 1.0 : 0.0;
    }
    return applyIntegerOperator(node->index, l, r);
}
