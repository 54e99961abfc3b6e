// Tokens to syntax trees.
#pragma once

#include "ast.h"
#include "lexer.h"

#include <memory>

// Owns the nodes of one text and the constants they refer to.
struct NodeArena {
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<Value*> constants;  // collected literals (strings, floats, big integers)
};

// Parses top-level expressions one at a time, so a script runs up to the
// statement before a syntax error. Raises SyntaxError.
class ScriptParser {
public:
    ScriptParser(const std::string& text, std::string source);

    bool at_end();
    // The next top-level expression; its nodes go into arena.
    Node* next(NodeArena& arena);
    const std::string& source() const { return source_; }

private:
    std::string source_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};
