#pragma once

// The values a read had to correct to take them (a number clamped or replaced by its default, a
// text cut to its size). Each correction is told in the category "ky-object.fields", which the
// program switches off unless a developer asks for it; a whole read of a ky-music, ze-vorod or
// preset tells how many there were in one line. Counted per thread: a record is read on one.
class KyFieldCorrections
{
public:
    // Counts from here. With a reader's name ("KyMusic::fromBinary()"), the one line of a whole
    // read is logged when this goes, if the read corrected anything.
    explicit KyFieldCorrections(const char *reader = nullptr);
    ~KyFieldCorrections();
    KyFieldCorrections(const KyFieldCorrections &) = delete;
    KyFieldCorrections &operator=(const KyFieldCorrections &) = delete;

    // The corrections made on this thread since construction.
    int count() const;

    // One more correction on this thread.
    static void note();

private:
    const char *m_reader;
    int m_start;
};
