#pragma once

// One unit of work of a run, executed once by the command centre.
class Command {
public:
    virtual ~Command();
    virtual void execute() = 0;
    // True when the command ended normally but its verdict is a failure (the run exits with 1).
    virtual bool failed() const { return false; }
};
