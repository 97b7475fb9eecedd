"""The faults that end the archive check with a message."""


class UsageError(Exception):
    """A fault of the command line or of the machine: the message, status 2."""


class NothingToCheck(Exception):
    """No product to check: the message, status NOTHING_TO_CHECK."""


