#pragma once
// Binary streams shared by a loader and a saver.
//
// A stream is opened for one direction. Transfer() and its fixed-size forms
// read when the stream reads and write otherwise, so one routine that
// transfers every field of a record both loads and saves it. Values move as
// raw bytes in host order; the files are little-endian, which is the host
// order of every target we build for.
//
// An optional progress observer is told the running byte count after every
// chunk (at most 1000 bytes) of a transfer; loading screens use it.
//
// Every operation answers true (1) for success and false (0) for failure.
// The virtual operations are declared in their fixed slot order.
// Main thread only.

#include <cstdint>
#include <cstdio>
#include <string_view>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "streams move values in host order; the file formats are little-endian");

/// Told of the progress of chunked transfers.
class YProgressObserver {
public:
    /// Slot 0: a chunk of a transfer failed; the stream is no longer good.
    virtual void TransferFailed() = 0;
    /// Slot 1: a chunk completed; bytesDone is the running count.
    virtual void Progress(int32_t bytesDone, int32_t reportValue) = 0;

protected:
    // Not owned by the stream and never deleted through this interface.
    ~YProgressObserver() = default;
};

/// The stream interface and its chunking; moves nothing by itself (the raw
/// operations answer 0).
class YFileStream {
public:
    static constexpr int32_t kDefaultChunk = 16384;
    static constexpr int32_t kMaxProgressChunk = 1000;

    YFileStream() = default;
    YFileStream(const YFileStream&) = delete;
    YFileStream& operator=(const YFileStream&) = delete;

    virtual ~YFileStream() = default;                     // slot 0
    virtual void Close() {}                               // slot 1
    virtual bool IsOpen() const { return m_good; }        // slot 2
    virtual bool IsGood() const { return m_good; }        // slot 3
    virtual bool IsReading() const { return m_reading; }  // slot 4
    virtual int32_t GetTag() const { return m_tag; }      // slot 5
    /// Moves to an absolute position from the start.
    virtual bool Seek(int32_t position);  // slot 6
    virtual int32_t Tell();               // slot 7
    /// Fixed-size transfers of the value at p, in host byte order.
    virtual bool Transfer8(void* p);    // slot 8
    virtual bool Transfer16(void* p);   // slot 9
    virtual bool Transfer32(void* p);   // slot 10
    virtual bool Transfer32(float* p);  // slot 11
    /// Read() when reading, else Write().
    virtual bool Transfer(void* p, int32_t n);  // slot 12
    /// Writes n bytes; refused on a stream that reads or is not good.
    virtual bool Write(const void* p, int32_t n);  // slot 13
    /// Reads n bytes; refused on a stream that writes or is not good.
    virtual bool Read(void* p, int32_t n);             // slot 14
    virtual void SetTag(int32_t tag) { m_tag = tag; }  // slot 15
    /// Reports to observer (may be null) every chunk bytes, at most 1000,
    /// counting from bytesDone.
    virtual void SetProgress(YProgressObserver* observer, int32_t bytesDone,
                             int32_t chunk);                               // slot 16
    virtual void SetReportValue(int32_t value) { m_reportValue = value; }  // slot 17
    /// One block of n bytes straight to or from the medium.
    virtual bool RawWrite(const void* p, int32_t n);  // slot 18
    virtual bool RawRead(void* p, int32_t n);         // slot 19

protected:
    /// Clears every field but the tag, as opening does.
    void ResetFields();

    bool m_reading = false;                   ///< opened for reading (else writing)
    bool m_good = false;                      ///< open and no chunked transfer has failed
    int32_t m_tag = 0;                        ///< kept for the stream's user
    YProgressObserver* m_observer = nullptr;  ///< not owned
    int32_t m_reportValue = 0;                ///< passed with every report
    int32_t m_bytesDone = 0;                  ///< running count reported
    int32_t m_chunk = kDefaultChunk;          ///< bytes between two reports
    int32_t m_bytesInChunk = 0;               ///< bytes moved since the last report

private:
    // The chunk loop of Read() and Write(); raw is RawRead or RawWrite.
    template <typename Ptr, typename Raw>
    bool Chunked(Ptr p, int32_t n, Raw raw);
};

/// A stream over one of the runtime library's buffered files.
class YStdFileStream : public YFileStream {
public:
    /// A closed stream.
    YStdFileStream() = default;
    ~YStdFileStream() override;

    void Close() override;
    bool Seek(int32_t position) override;
    /// The current position; 0 while closed.
    int32_t Tell() override;
    bool RawWrite(const void* p, int32_t n) override;
    bool RawRead(void* p, int32_t n) override;

    /// Takes over an open file (the stream closes it) for reading, rewound
    /// to its start. Good unless the file is empty.
    void Attach(FILE* file);
    /// Closes any open file, resets the stream and opens name ("rb" when
    /// forReading, else "wb") through the platform's path rules. Answers good.
    bool Open(std::string_view name, bool forReading);

private:
    FILE* m_file = nullptr;
};
