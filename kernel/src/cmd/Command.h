#pragma once

// One unit of work of a run, executed once by the command centre.
class Command {
public:
    virtual ~Command();
    virtual void execute() = 0;
};
