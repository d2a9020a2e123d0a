/*
 * Expands packed bytes into the caller's buffer, in slices of whatever size is asked for. An
 * unfinished run lives in the members, so a call may stop anywhere and the next one resumes there.
 */
#include "input/GrammarInputStream.h"

GrammarInputStream::GrammarInputStream(const unsigned char* source, std::uint64_t sourceSize)
    : source(source), sourceSize(sourceSize)
{
}

GrammarInputStream::~GrammarInputStream() = default;

XMLFilePos GrammarInputStream::curPos() const { return bytesDelivered; }

const XMLCh* GrammarInputStream::getContentType() const { return nullptr; }

XMLSize_t GrammarInputStream::readBytes(XMLByte* const toFill, const XMLSize_t maxToRead)
{
    XMLSize_t i = 0;
    // The last call had room for a stored byte but not for the zero that follows it.
    if (zeroOwed && i < maxToRead) {
        toFill[i++] = 0;
        zeroOwed = false;
    }
    // Returns false when the buffer is full before the run has ended.
    auto drainPlainRun = [&] {
        while (pendingCount > 0 && i < maxToRead) {
            toFill[i++] = 0;
            --pendingCount;
        }
        return pendingCount == 0;
    };
    if (pendingCount > 0 && !interleaved && !drainPlainRun()) {
        bytesDelivered += i;
        return i;
    }
    while (i < maxToRead && readPosition < sourceSize) {
        const unsigned char b = source[readPosition++];
        toFill[i++] = b;
        // Inside an interleaved run a stored zero is plain data and has no control byte. Stored 00
        // 82 41 42 becomes 00 41 00 42 00.
        if (pendingCount > 0) {
            if (i < maxToRead) {
                toFill[i++] = 0;
            } else {
                zeroOwed = true;
            }
            --pendingCount;
        } else if (b == 0) {
            // A truncated blob ends the data: a zero without its control byte stands alone.
            if (readPosition >= sourceSize)
                break;
            const unsigned char control = source[readPosition++];
            interleaved = (control & 0x80) != 0;
            pendingCount = control & 0x7F;
            if (!interleaved && !drainPlainRun())
                break;
        }
    }
    bytesDelivered += i;
    return i;
}
