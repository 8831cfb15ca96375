"""For each hex-encoded byte string in the file named by the argument, print the code point and byte
count of the first character as Python's strict decoder (surrogates allowed)
sees it: "-1 1" when nothing decodes."""
import sys

for line in open(sys.argv[1]):
    data = bytes.fromhex(line.strip())
    result = (-1, 1)
    for count in range(1, min(4, len(data)) + 1):
        try:
            text = data[:count].decode("utf-8", "surrogatepass")
        except UnicodeDecodeError:
            continue
        result = (ord(text[0]), count)
        break
    print(*result)
