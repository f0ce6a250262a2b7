"""Decodes a stored message with Python's own email package and prints what it found as JSON.

Usage: parse_message.py MESSAGE.eml

Prints one JSON object: the headers decoded to text ("from", "to", "cc": lists of
{"name", "address"}; "subject"; "reply_to", and "reply_to_addresses" as a list like "to"; "date" and whether it parses; "message_id"; "bcc_headers", how
many Bcc lines there are), "body_hex" (the text part after its transfer decoding, as bytes),
"body_charset", and "attachments" (their file names, content types and bytes after
decoding). "defects" lists what the parser found wrong in the message's structure and in any
header of the message or of its parts. "legacy" holds the same "from", "to", "cc" and
"subject" as the package's older interface decodes them (email.utils.getaddresses, then
email.header.decode_header and make_header), as older programs read mail.
"""

import email
import email.header
import email.policy
import email.utils
import json
import sys


def addresses(message, name):
    found = []
    for header in message.get_all(name, []):
        for address in header.addresses:
            found.append({"name": address.display_name, "address": address.addr_spec})
    return found


def legacy_text(value):
    return str(email.header.make_header(email.header.decode_header(value)))


def legacy_addresses(message, name):
    found = []
    for display_name, address in email.utils.getaddresses(message.get_all(name, [])):
        found.append({"name": legacy_text(display_name), "address": address})
    return found


def legacy_fields(path):
    with open(path, "rb") as stream:
        message = email.message_from_binary_file(stream)
    subject = message["Subject"]
    return {
        "from": legacy_addresses(message, "From"),
        "to": legacy_addresses(message, "To"),
        "cc": legacy_addresses(message, "Cc"),
        "subject": legacy_text(subject) if subject is not None else None,
    }


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], "rb") as stream:
        message = email.message_from_binary_file(stream, policy=email.policy.default)

    date = message["Date"]
    try:
        date_parses = date is not None and email.utils.parsedate_to_datetime(str(date)) is not None
    except (TypeError, ValueError):
        date_parses = False

    body = None
    charset = None
    attachments = []
    defects = []
    for part in message.walk():
        defects += [type(defect).__name__ for defect in part.defects]
        for name, value in part.items():
            defects += ["%s in %s" % (type(defect).__name__, name) for defect in value.defects]
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            attachments.append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "data_hex": (part.get_payload(decode=True) or b"").hex(),
            })
        elif part.get_content_type() == "text/plain" and body is None:
            body = part.get_payload(decode=True) or b""
            charset = part.get_content_charset()

    print(json.dumps({
        "from": addresses(message, "From"),
        "to": addresses(message, "To"),
        "cc": addresses(message, "Cc"),
        "bcc_headers": len(message.get_all("Bcc", [])),
        "subject": str(message["Subject"]) if message["Subject"] is not None else None,
        "reply_to": str(message["Reply-To"]) if message["Reply-To"] is not None else None,
        "reply_to_addresses": addresses(message, "Reply-To"),
        "date": str(date) if date is not None else None,
        "date_parses": date_parses,
        "message_id": str(message["Message-ID"]) if message["Message-ID"] is not None else None,
        "content_type": message.get_content_type(),
        "body_hex": body.hex() if body is not None else None,
        "body_charset": charset,
        "attachments": attachments,
        "defects": defects,
        "legacy": legacy_fields(sys.argv[1]),
    }))
    return 0


if __name__ == "__main__":
    sys.exit(main())
