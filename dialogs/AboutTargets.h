#pragma once
// Where the About box's links lead: build settings. Override any of them when
// configuring, e.g.
//   cmake -DCMAKE_CXX_FLAGS='-DVISTREL_SUPPORT_MAIL=\"help@example.org\"' ...
// A web setting is either an address ("https://...") or the name of a document
// shipped with Vistrel, looked for beside the program, in the folder above it
// (the source tree that holds the build folder) and in ../share/doc/vistrel.
// The defaults are Vistrel's own documents, so every link opens something
// real in a build that has no web site or mailbox of its own.

// "Quorvane Software Webpage.": the folder of all of Vistrel's documents.
#ifndef VISTREL_HOME_PAGE
#define VISTREL_HOME_PAGE "docs"
#endif

// "Vistrel Webpage.": the read-me that comes with the program.
#ifndef VISTREL_PRODUCT_PAGE
#define VISTREL_PRODUCT_PAGE "README.md"
#endif

// "More info on logo screens."
#ifndef VISTREL_SCREENS_PAGE
#define VISTREL_SCREENS_PAGE "docs/screens.md"
#endif

// "Where can I get some cool screens?"
#ifndef VISTREL_SOURCES_PAGE
#define VISTREL_SOURCES_PAGE "docs/finding-screens.md"
#endif

// "How can I send my feedback?"
#ifndef VISTREL_FEEDBACK_PAGE
#define VISTREL_FEEDBACK_PAGE "docs/feedback.md"
#endif

// "Can I send E-mail?": the bare support address, opened as a new mail
// message. Empty: this build has no support mailbox, and the link opens the
// feedback page instead.
#ifndef VISTREL_SUPPORT_MAIL
#define VISTREL_SUPPORT_MAIL ""
#endif
