// The target that compiles the tests' shared precompiled header; it holds no code.
