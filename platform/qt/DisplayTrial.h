#pragma once
#include <string>

struct xcb_connection_t;

// The toolkit aborts the program when it cannot reach the X display it is given: try it
// first. The trial connection stays open as long as the object, which should outlive the
// toolkit's start: a server whose last client leaves resets, and drops a connection that
// comes in meanwhile.
class cDisplayTrial {
public:
    cDisplayTrial();
    ~cDisplayTrial();
    cDisplayTrial(const cDisplayTrial&) = delete;
    cDisplayTrial& operator=(const cDisplayTrial&) = delete;

    // Empty when the display answers, or the toolkit uses a platform that reports for
    // itself; else why the toolkit cannot start.
    const std::string& Problem() const { return m_strProblem; }

private:
    xcb_connection_t* m_pConnection = nullptr;
    std::string m_strProblem;
};

// From this call on, a fatal error of the toolkit (its platform cannot start: the display
// went between the trial and the toolkit's own connection) ends the program with its
// cause and exit 1, where the toolkit would abort: the display's problem where it has one.
// What the program asked to run before an end at once (BeforeEndingAtOnce) runs first.
void EndAtToolkitFailure();
