#pragma once
// The numeric expression evaluator behind every column formula of the import:
// column references already replaced by numbers (columnformula.h) → one line
// of text → normalised buffer → parse tree (precedence climbing) → one double.
// Errors are never thrown: a code and the byte position where it was seen stay
// in the evaluator until clear(), and the caller turns them into a message.
//
// One calculation is setExpression → parse → evaluate → clear. The variables
// a..z survive clear() so that one formula can leave a value for the next;
// reset() zeroes them.

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <vector>

struct ExprNode
{
    enum Kind { Number = 1, Variable = 2, Operator = 3, Function = 4 };

    ExprNode *right = nullptr;  // operand parsed last; the whole expression under the root placeholder
    ExprNode *left = nullptr;   // left operand of an operator, argument of a function
    ExprNode *parent = nullptr; // only used while the tree is being built
    int kind = Number;
    int index = -1;             // variable slot, operator index or function index
    double number = 0.0;        // value of a Number node
};

class ExpressionEvaluator
{
public:
    enum Error {
        NoError = 0,
        UnexpectedEnd = 1,    // kept for the message table; nothing raises it
        SyntaxError = 2,
        UnbalancedBrackets = 3,
        UndefinedOperator = 4, // kept for the message table; nothing raises it
        AssignToConstant = 5,
    };
    // Bytes of text the buffer holds; one more is the terminating NUL.
    static constexpr int MaxTextLength = 999;
    static constexpr int VariableCount = 32;

    ExpressionEvaluator();
    ~ExpressionEvaluator();
    ExpressionEvaluator(const ExpressionEvaluator &) = delete;
    ExpressionEvaluator &operator=(const ExpressionEvaluator &) = delete;

    // The evaluator the import's formulas share, variables included.
    static ExpressionEvaluator &instance();

    // Copies and normalises a NUL-terminated text. A text longer than
    // MaxTextLength is refused as a syntax error at the first byte that does
    // not fit, and nothing of it is kept.
    void setExpression(const char *text);
    // The same for bytes that may hold a NUL: the NUL is a syntax error at its
    // position instead of silently ending the text.
    void setExpression(const QByteArray &text);
    void parse();
    double evaluate();
    void clear();
    void reset();

    int errorCode() const { return m_errorCode; }
    int errorPosition() const { return m_errorPos; }
    static QString messageOf(int code);

    // For a letter a..z: stores the value and returns 1; otherwise 0.
    int setVariable(char letter, double value);
    // The variable of a letter a..z; 0 for anything else.
    double variable(char letter) const;

    // The normalised text, for tests and diagnostics.
    QByteArray buffer() const { return QByteArray(m_buffer.data()); }

private:
    void fail(int code, int pos);
    bool failed() const { return m_errorCode != NoError; }
    char peek() const { return m_buffer[size_t(m_readPos)]; }
    void skipBlanks();
    bool atEnd();
    // Whether the unread text starts with text.
    bool lookingAt(const char *text) const;
    void expectClosingBracket();
    ExprNode *newNode(ExprNode *parent, int kind, int index);
    ExprNode *parseExpression();
    ExprNode *parseOperand(ExprNode *parent);
    void parseNumber(ExprNode *node);
    ExprNode *parseOperator(ExprNode *current);
    double evaluateNode(const ExprNode *node);
    double applyOperator(const ExprNode *node);

    std::array<char, MaxTextLength + 1> m_buffer{};
    int m_readPos = 0;
    int m_errorCode = NoError;
    int m_errorPos = 0;
    ExprNode *m_root = nullptr;
    // Every node of the current tree, released together by clear(); this also
    // catches the nodes a failed parse leaves unlinked.
    std::vector<std::unique_ptr<ExprNode>> m_nodes;
    std::array<double, VariableCount> m_variables{};
};
