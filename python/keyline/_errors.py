"""The exceptions of validate and calc_check_digit, of the same kinds as python-stdnum's."""


class ValidationError(ValueError):
    """A keyline or data part that does not pass; raised only as one of its subclasses."""

    message = "The keyline is not valid."

    def __str__(self) -> str:
        return "".join(self.args[:1]) or self.message


class InvalidFormat(ValidationError):
    """A character outside the keyline characters, or a blank keyline."""

    message = "The keyline has an invalid format."


class InvalidChecksum(ValidationError):
    """A valid data part, but its check character is not the one typed."""

    message = "The keyline's check character is invalid."


class InvalidLength(InvalidFormat):
    """More characters than a keyline (16) or a data part (15) can hold."""

    message = "The keyline has an invalid length."
