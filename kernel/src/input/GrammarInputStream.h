#pragma once

#include <cstdint>

#include <xercesc/util/BinInputStream.hpp>

// Restores the packed grammar bytes on the fly for the Xerces grammar pool.
// A stored zero is followed by a control byte C: bit 7 clear, C further zeros follow (a plain
// run); bit 7 set, each of the next C & 0x7F stored bytes is followed by an inserted zero.
class GrammarInputStream : public xercesc::BinInputStream {
public:
    GrammarInputStream(const unsigned char* source, std::uint64_t sourceSize);
    ~GrammarInputStream() override;

    XMLFilePos curPos() const override;
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override;
    const XMLCh* getContentType() const override;

private:
    const unsigned char* source;
    std::uint64_t sourceSize;
    std::uint64_t readPosition = 0;
    std::uint64_t bytesDelivered = 0;
    std::uint64_t pendingCount = 0;
    bool interleaved = false;
    bool zeroOwed = false;
};
