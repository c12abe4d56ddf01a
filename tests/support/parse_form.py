#!/usr/bin/env python3
"""Reads a multipart/form-data body on standard input, its Content-Type as the first argument,
and prints its parts as a standard parser (the email package) sees them, as JSON: name, filename,
the disposition's parameters, header names and the body in hex, one object per part."""
import email.parser
import json
import sys


def main():
    content_type = sys.argv[1].encode("latin-1")
    body = sys.stdin.buffer.read()
    # The compat32 policy keeps every parameter as written, repeated names included.
    message = email.parser.BytesParser().parsebytes(
        b"Content-Type: " + content_type + b"\r\n\r\n" + body)
    parts = []
    for part in message.get_payload() if message.is_multipart() else []:
        parts.append({
            "name": part.get_param("name", header="content-disposition"),
            "filename": part.get_filename(),
            # Every parameter of the disposition, in order: a name smuggled into a file name
            # shows here as a second "name".
            "params": [[key, value] for key, value in
                       (part.get_params(header="content-disposition") or [])],
            "headers": [key.lower() for key in part.keys()],
            "body_hex": (part.get_payload(decode=True) or b"").hex(),
        })
    print(json.dumps({"defects": len(message.defects), "parts": parts}))


if __name__ == "__main__":
    main()
