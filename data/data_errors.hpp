#pragma once

#include <stdexcept>
#include <string>

// The errors of the data model. Each is its own type so that callers (the authoring tool, tests)
// can tell a wrong record type from a bad position or a table that breaks its own rules.

/// A record found by a lookup is not of the requested type (the caller chose the wrong T for the
/// table), or a record held one way is asked for in a form it cannot give (see `QueryableDataRef::As`).
class InvalidCastException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// A position below 0 or at or beyond the number of entries.
class IndexOutOfRangeException : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

/// An operation that the object's current state does not allow: a table with no entry, or more
/// than one, for the type asked for; reading the current record of an enumeration that has not
/// started or has ended.
class InvalidOperationException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// An operation the object does not offer at all, such as restarting an enumeration.
class NotSupportedException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// A reference that authored data must set is empty or its target is gone (a stage-list entry
/// without a template, a table destroyed before its enumeration began).
class MissingReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An operation on a kind of input it has no answer for (a member descriptor of another kind).
class NotImplementedException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
