#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

// Serialisable summary of the exception that ended a run.
struct ExceptionInfo {
    std::string what;
    int exceptionType = 0;
    std::string throwFile;
    std::string throwFunction;
    int throwLine = 0;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        ar(CEREAL_NVP(what), CEREAL_NVP(exceptionType), CEREAL_NVP(throwFile), CEREAL_NVP(throwFunction),
           CEREAL_NVP(throwLine));
    }
};

CEREAL_CLASS_VERSION(ExceptionInfo, 0)

struct VANTOException;

// Fills the run record's summary from e; file and function keep their values when none was recorded.
void makeExceptionInfo(const VANTOException& e, ExceptionInfo& out);
